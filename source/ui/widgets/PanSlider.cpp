/*
 * Constructor-only setup: steps of 0.01, a 50 by 20 px text box, and a value bubble with a 2000 ms
 * hover timeout.
 */
#include "ui/widgets/PanSlider.h"

PanSlider::PanSlider()
{
    setRange (-1.0, 1.0, 0.01);
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
    setDoubleClickReturnValue (true, 0.0);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
}
