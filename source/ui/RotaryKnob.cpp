/*
 * Paints the slider body entirely through the look-and-feel, inside the layout's slider bounds. A
 * rotary style gets the value as a proportion of the range plus the rotary start and end angles;
 * any other drawn style gets pixel positions of the value, minimum and maximum.
 */
#include "ui/RotaryKnob.h"

void RotaryKnob::paint (juce::Graphics& g)
{
    const auto style = getSliderStyle();

    // The framework draws inc/dec buttons as child buttons, so there is no body to paint.
    if (style == juce::Slider::IncDecButtons)
        return;

    auto& lookAndFeel = getLookAndFeel();
    const auto area = lookAndFeel.getSliderLayout (*this).sliderBounds;

    if (isRotary())
    {
        const auto rotary = getRotaryParameters();
        lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      (float) valueToProportionOfLength (getValue()),
                                      rotary.startAngleRadians, rotary.endAngleRadians, *this);
        return;
    }

    lookAndFeel.drawLinearSlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  getPositionOfValue (getValue()),
                                  getPositionOfValue (getMinValueObject().getValue()),
                                  getPositionOfValue (getMaxValueObject().getValue()),
                                  style, *this);
}
