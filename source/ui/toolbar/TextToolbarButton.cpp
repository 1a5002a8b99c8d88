#include "ui/toolbar/TextToolbarButton.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

TextToolbarButton::TextToolbarButton (int toolbarItemId, const juce::String& buttonText, bool isToggle, const juce::String& tooltip, int width)
    // The framework's toolbar button insists on an image; an empty one draws nothing.
    : juce::ToolbarButton (toolbarItemId, buttonText, std::make_unique<juce::DrawableComposite>(), nullptr),
      itemWidth (width)
{
    setClickingTogglesState (isToggle);
    setTooltip (tooltip);
}

bool TextToolbarButton::getToolbarItemSizes (int, bool, int& preferredSize, int& minSize, int& maxSize)
{
    preferredSize = minSize = maxSize = itemWidth;
    return true;
}

juce::Colour TextToolbarButton::getTextColour() const
{
    const auto colour = findColour (ZernoLookAndFeel::highlightColourId);
    return getClickingTogglesState() && ! getToggleState() ? colour.darker (0.4f) : colour;
}

juce::Font TextToolbarButton::getTextFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

void TextToolbarButton::paintButtonArea (juce::Graphics& g, int, int, bool, bool)
{
    g.setColour (getTextColour());
    g.setFont (getTextFont());
    // The content area is inset; the text centres on the whole item.
    g.drawText (getButtonText(), juce::Rectangle<int> (-3, -3, getWidth(), getHeight()),
                juce::Justification::centred, true);
}
