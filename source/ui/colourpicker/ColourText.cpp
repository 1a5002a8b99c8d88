/*
 * Converts between colours and the settings file's hexadecimal ARGB text, using a given fallback
 * colour for blank text.
 */
#include "ui/colourpicker/ColourText.h"

juce::Colour ColourText::parse (const juce::String& text, juce::Colour fallback)
{
    const auto trimmed = text.trim();
    // getHexValue32 reads the digits in either case, so stored lower-case defaults and upper-case
    // choices parse alike.
    return trimmed.isEmpty() ? fallback : juce::Colour (static_cast<juce::uint32> (trimmed.getHexValue32()));
}

juce::String ColourText::format (juce::Colour colour)
{
    // paddedLeft keeps leading zeros, so a fully transparent black still gives eight digits:
    // 00000000.
    return juce::String::toHexString (static_cast<juce::int64> (colour.getARGB())).toUpperCase().paddedLeft ('0', 8);
}
