#include "ui/widgets/SvgButton2.h"

#include "ui/lookandfeel/AssetHelpers.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
std::unique_ptr<juce::Drawable> parseSvg (const char* svgText, size_t svgSize)
{
    if (svgText == nullptr || svgSize == 0)
        return {};

    const auto xml = juce::parseXML (juce::String::fromUTF8 (svgText, (int) svgSize));
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}
} // namespace

SvgButton2::SvgButton2 (const juce::String& buttonName, const char* svgText, size_t svgSize)
    : juce::Button (buttonName), drawable (parseSvg (svgText, svgSize))
{
    resized();
}

SvgButton2::~SvgButton2() = default;

void SvgButton2::resized()
{
    if (drawable == nullptr)
        return;

    drawable->setTransformToFit (getLocalBounds().reduced (3).toFloat(), juce::RectanglePlacement::centred);
}

void SvgButton2::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonOnColourId), isHighlighted, isDown);

    // A button too small for its icon shows none (the icon keeps its last fit otherwise).
    if (drawable != nullptr && ! getLocalBounds().reduced (3).isEmpty())
        drawable->draw (g, isDown ? 0.6f : (isHighlighted ? 0.8f : 1.0f));
}

void SvgButton2::tintIcon (int colourId)
{
    if (drawable != nullptr)
        AssetHelpers::ApplyToggleStyle (*drawable, findColour (colourId));
}

void SvgButton2::setUpAsPlaybackToggle()
{
    tintIcon (ZernoLookAndFeel::highlightColourId);
    setClickingTogglesState (true);

    // The look-and-feel paints the face of a button that is on in its accent colour.
    setColour (ZernoLookAndFeel::accentColourId, juce::Colour (0xff0c6e1e));
}
