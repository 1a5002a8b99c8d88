/*
 * Paints a title bar filled with a darkened copy of the accent colour, with the title in the
 * text-on-accent colour, inset 20 px on each side and fitted to one line.
 */
#include "ui/properties/ContentViewHeader.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

ContentViewHeader::ContentViewHeader (const juce::String& headerTitle)
    : title (headerTitle)
{
}

void ContentViewHeader::paint (juce::Graphics& g)
{
    // Each RGB channel is scaled by this factor and truncated; an accent red of 140 becomes 99,
    // and the accent's alpha is kept.
    constexpr auto shade = 0.71428573f;
    const auto accent = findColour (ZernoLookAndFeel::accentColourId);
    g.fillAll (juce::Colour::fromRGBA (static_cast<juce::uint8> (accent.getRed() * shade),
                                       static_cast<juce::uint8> (accent.getGreen() * shade),
                                       static_cast<juce::uint8> (accent.getBlue() * shade), accent.getAlpha()));

    g.setColour (findColour (ZernoLookAndFeel::textOnAccentColourId));
    g.setFont (juce::Font (18.0f));
    g.drawFittedText (title, 20, 0, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight()),
                      juce::Justification::centredLeft, 1);
}
