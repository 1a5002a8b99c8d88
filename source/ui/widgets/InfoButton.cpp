/*
 * Draws a circled question mark and launches a call-out holding an InfoWindow sized to fit the
 * help text, on a click or, with showOnHover, on mouse entry. The window measures its text with
 * the same font height, origin and width limit it paints with.
 */
#include "ui/widgets/InfoButton.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
constexpr float textHeight = 15.0f;
constexpr float textX = 5.0f;
constexpr float textBaseline = 20.0f;
constexpr float maxLineWidth = 400.0f;
} // namespace

InfoButton::InfoWindow::InfoWindow (const juce::String& helpText)
    : shownText (helpText)
{
    setSize (getIdealBounds (shownText).getWidth(), getIdealBounds (shownText).getHeight());
}

juce::Rectangle<int> InfoButton::InfoWindow::getIdealBounds (const juce::String& helpText)
{
    juce::GlyphArrangement layout;
    layout.addJustifiedText (juce::Font (textHeight), helpText, textX, textBaseline, maxLineWidth, juce::Justification::left, 0.0f);
    const auto box = layout.getBoundingBox (0, -1, true);
    // The margins add 20 px across and 16 px down to the glyphs' bounding box.
    return { juce::roundToInt (box.getWidth()) + 20, juce::roundToInt (box.getHeight()) + 16 };
}

void InfoButton::InfoWindow::paint (juce::Graphics& g)
{
    g.setColour (findColour (ZernoLookAndFeel::tooltipTextColourId));
    g.setFont (textHeight);
    g.drawMultiLineText (shownText, (int) textX, (int) textBaseline, juce::jmax (getWidth() - 10, 0), juce::Justification::left, 0.0f);
}

InfoButton::InfoButton (const juce::String& helpText)
    : juce::Button ({})
{
    if (helpText.isNotEmpty())
        infoText = helpText;
}

void InfoButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto area = getLocalBounds().reduced (2).toFloat();
    const auto accent = findColour (ZernoLookAndFeel::accentColourId);
    // At rest the ring is the accent at 70 % alpha, and pressed it is the full accent. Under the
    // mouse it becomes a brighter ring over a darker filled disc.
    auto colour = accent.withAlpha (0.7f);

    if (isDown)
    {
        colour = accent;
    }
    else if (isHighlighted)
    {
        g.setColour (accent.darker (0.6f));
        g.fillEllipse (area);
        colour = accent.brighter (0.4f);
    }

    g.setColour (colour);
    g.drawEllipse (area, 1.0f);

    // Centred on the circle, not fitted into a box: at the usual 16 px the inner box
    // is too small to hold a glyph and the text would be cut away.
    const auto font = g.getCurrentFont();
    // Adding half of ascent minus descent to the centre puts the glyph's visual middle on the
    // circle's centre.
    const auto baseline = area.getCentreY() + (font.getAscent() - font.getDescent()) / 2.0f;
    g.drawSingleLineText ("?", juce::roundToInt (area.getCentreX()), juce::roundToInt (baseline),
                          juce::Justification::horizontallyCentred);
}

void InfoButton::clicked()
{
    // With showOnHover the call-out already opened on entry, so a click opens no second one.
    if (! showOnHover)
        showInfo();
}

void InfoButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);

    if (showOnHover)
        showInfo();

    repaint();
}

void InfoButton::showInfo()
{
    // The call-out takes ownership of the window and points at the button's screen bounds. A null
    // parent puts it on the desktop.
    juce::CallOutBox::launchAsynchronously (std::make_unique<InfoWindow> (infoText), getScreenBounds(), nullptr);
}
