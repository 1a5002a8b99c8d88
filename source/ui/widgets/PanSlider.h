#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A horizontal pan slider from -1 (left) to 1 (right) with an editable value box
    below and a value bubble while dragged or hovered; a double-click or an alt-click
    centres it. Message thread.
*/
class PanSlider : public juce::Slider
{
public:
    PanSlider();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanSlider)
};
