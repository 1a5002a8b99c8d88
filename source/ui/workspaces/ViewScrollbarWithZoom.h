#pragma once

#include "ui/workspaces/ViewScrollbar.h"

/** A view scroll bar with a zoom slider at its end. The slider's value is the share of
    the axis that is visible: 1.0 (everything) at the left or bottom end, zooming in
    towards the right or top. The slider shows only when the bar is long enough.
    Message thread.
*/
class ViewScrollbarWithZoom : public juce::Component,
                              private juce::Slider::Listener
{
public:
    /** verticalMinimum is the vertical slider's smallest value; the horizontal slider
        takes its limits from the view model. */
    ViewScrollbarWithZoom (ViewModel&, bool isVertical, double verticalMinimum);
    ~ViewScrollbarWithZoom() override;

    void resized() override;

    ViewScrollbar& getScrollBar() noexcept { return scrollBar; }
    juce::Slider& getZoomSlider() noexcept { return zoomSlider; }

private:
    void sliderValueChanged (juce::Slider*) override;

    ViewModel& viewModel;
    ViewScrollbar scrollBar;
    juce::Slider zoomSlider;
    const bool vertical;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewScrollbarWithZoom)
};
