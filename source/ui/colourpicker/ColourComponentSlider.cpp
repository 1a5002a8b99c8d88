/*
 * A channel slider for 0 to 255 in whole steps that shows and reads its value as two-digit
 * uppercase hex.
 */
#include "ui/colourpicker/ColourComponentSlider.h"

ColourComponentSlider::ColourComponentSlider (const juce::String& name)
    : juce::Slider (name)
{
    setRange (0.0, 255.0, 1.0);
}

juce::String ColourComponentSlider::getTextFromValue (double value)
{
    // 10 becomes "0A".
    return juce::String::toHexString (static_cast<int> (value)).toUpperCase().paddedLeft ('0', 2);
}

double ColourComponentSlider::getValueFromText (const juce::String& text)
{
    return static_cast<double> (text.trim().getHexValue32());
}
