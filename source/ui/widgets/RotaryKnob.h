#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider whose owner makes every setting; it draws only what the look-and-feel's
    slider drawing gives, with no outline around bar styles. Message thread.
*/
class RotaryKnob : public juce::Slider
{
public:
    RotaryKnob() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
