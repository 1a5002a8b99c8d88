#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours as the settings file stores them: hexadecimal ARGB text, lower case for the
    defaults and upper case when chosen in the settings dialog. */
struct ColourText
{
    /** The colour of the text in either case; the fallback when the text is empty. */
    static juce::Colour parse (const juce::String& text, juce::Colour fallback);

    /** 8 upper-case digits, alpha first (0xffc9ac5c gives "FFC9AC5C"). */
    static juce::String format (juce::Colour colour);
};
