/*
 * Paints the slider by passing the look-and-feel's slider bounds to its rotary or linear drawing
 * call, depending on the current style.
 */
#include "ui/widgets/RotaryKnob.h"

void RotaryKnob::paint (juce::Graphics& g)
{
    const auto style = getSliderStyle();

    // This style consists only of the increment and decrement buttons, so there is no track or
    // knob to draw.
    if (style == juce::Slider::IncDecButtons)
        return;

    auto& laf = getLookAndFeel();
    const auto area = laf.getSliderLayout (*this).sliderBounds;

    if (isRotary())
    {
        const auto rotary = getRotaryParameters();
        // The rotary call takes the value as a 0 to 1 share of the range, which the look-and-feel
        // maps between the two angles.
        laf.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      (float) valueToProportionOfLength (getValue()),
                                      rotary.startAngleRadians, rotary.endAngleRadians, *this);
        return;
    }

    // The linear call takes pixel positions instead, and takes the min and max value objects as
    // well for styles with two or three thumbs.
    laf.drawLinearSlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  getPositionOfValue (getValue()),
                                  getPositionOfValue (getMinValueObject().getValue()),
                                  getPositionOfValue (getMaxValueObject().getValue()),
                                  style, *this);
}
