/*
 * Places a view scroll bar and a zoom slider side by side, with the slider at the right or bottom
 * end. Only horizontal slider changes reach the view model, through zoomAroundAnchor. The slider's
 * position runs opposite to its value, so moving it away from the start end lowers the visible
 * share.
 */
#include "ui/workspaces/ViewScrollbarWithZoom.h"

namespace
{
/** Linear and reversed: position 0 is the range's end (the whole axis visible). */
juce::NormalisableRange<double> reversedRange (double start, double end)
{
    // For a range of 0.1 to 1, position 0 gives 1.0, position 1 gives 0.1 and position 0.5 gives
    // 0.55.
    return { start, end,
             [] (double rangeStart, double rangeEnd, double position) { return (rangeStart - rangeEnd) * position + rangeEnd; },
             [] (double rangeStart, double rangeEnd, double value) { return (value - rangeEnd) / (rangeStart - rangeEnd); } };
}
} // namespace

ViewScrollbarWithZoom::ViewScrollbarWithZoom (ViewModel& model, bool isVertical, double verticalMinimum)
    : viewModel (model), scrollBar (model, isVertical), vertical (isVertical)
{
    zoomSlider.setNormalisableRange (vertical ? reversedRange (verticalMinimum, 1.0)
                                              : reversedRange (viewModel.minZoom, viewModel.maxZoom));
    zoomSlider.setSliderStyle (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    zoomSlider.setDoubleClickReturnValue (true, 1.0);
    // Set without notification so that building the component does not zoom the model.
    zoomSlider.setValue (1.0, juce::dontSendNotification);
    zoomSlider.setTooltip ("Zoom in/out");
    zoomSlider.addListener (this);

    addAndMakeVisible (scrollBar);
    addAndMakeVisible (zoomSlider);
}

ViewScrollbarWithZoom::~ViewScrollbarWithZoom()
{
    zoomSlider.removeListener (this);
}

void ViewScrollbarWithZoom::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto length = vertical ? height : width;
    // The slider takes 30 % of the length, at most 70 px. A bar 200 px long gives a 60 px slider,
    // while 90 px gives 27, so the slider hides and the scroll bar takes the full length.
    const auto zoomLength = juce::jmin (70, juce::roundToInt (0.3f * (float) length));
    const auto showSlider = zoomLength > 28;
    const auto sliderLength = showSlider ? juce::jmin (zoomLength, length) : 0;

    zoomSlider.setVisible (showSlider);

    if (vertical)
    {
        if (showSlider)
            zoomSlider.setBounds (-2, height - sliderLength, width + 4, sliderLength);

        scrollBar.setBounds (2, 0, juce::jmax (0, width - 4), juce::jmax (0, height - sliderLength));
    }
    else
    {
        if (showSlider)
            zoomSlider.setBounds (width - sliderLength, -2, sliderLength, height + 4);

        scrollBar.setBounds (0, 2, juce::jmax (0, width - sliderLength), juce::jmax (0, height - 4));
    }
}

void ViewScrollbarWithZoom::sliderValueChanged (juce::Slider*)
{
    // Changes to the vertical slider are not passed to the view model here.
    if (! vertical)
        viewModel.zoomAroundAnchor (zoomSlider.getValue());
}
