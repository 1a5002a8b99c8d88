#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider for one 8-bit colour channel: 0 to 255 in whole steps, shown and typed
    as two hexadecimal digits. Message thread only.
*/
class ColourComponentSlider : public juce::Slider
{
public:
    explicit ColourComponentSlider (const juce::String& name);

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourComponentSlider)
};
