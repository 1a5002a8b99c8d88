#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Range of every volume slider: gain 0 to 2 on a logarithmic curve that puts unity
    gain at about 69 % of the slider's length. Built once when the module loads.
*/
extern const juce::NormalisableRange<double> volumeRange;

/** A vertical gain slider with an editable value box below; a double-click or an
    alt-click returns it to unity gain. Message thread.
*/
class VolumeSlider : public juce::Slider
{
public:
    VolumeSlider();

    /** The value with two decimals. */
    juce::String getTextFromValue (double value) override;

    /** The typed text read as a number; the slider clamps it into its range. */
    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSlider)
};
