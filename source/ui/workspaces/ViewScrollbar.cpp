/*
 * Links a scroll bar to one axis of the view model in both directions. A drag calls scrollTo or
 * setVisibleNoteRange, and the view model's callbacks for the same axis update the limits or the
 * thumb. The vertical flag filters out callbacks for the other axis. Updates that come from the
 * model notify asynchronously, and scrollBarMoved writes nothing when the note range is unchanged.
 */
#include "ui/workspaces/ViewScrollbar.h"

ViewScrollbar::ViewScrollbar (ViewModel& model, bool isVertical)
    : juce::ScrollBar (isVertical), viewModel (model), vertical (isVertical)
{
    setAutoHide (false);

    if (vertical)
    {
        // A negative span is clamped to an empty range from 0 to 0.
        setRangeLimits (0.0, juce::jmax (viewModel.getNoteSpan(), 0.0), juce::dontSendNotification);
        setCurrentRange (viewModel.getVisibleNoteRange(), juce::dontSendNotification);
    }
    else
    {
        setRangeLimits (viewModel.getTotalTimeRange(), juce::dontSendNotification);
        setCurrentRange (viewModel.getVisibleTimeRange(), juce::dontSendNotification);
    }

    // The ranges were set silently before the listeners are attached, so building the bar never
    // writes to the model.
    addListener (this);
    viewModel.addListener (this);
}

ViewScrollbar::~ViewScrollbar()
{
    viewModel.removeListener (this);
    removeListener (this);
}

void ViewScrollbar::mouseDown (const juce::MouseEvent& event)
{
    // Each press raises the hold and each release lowers it, so the two calls stay paired.
    viewModel.raiseFollowHold();
    juce::ScrollBar::mouseDown (event);
}

void ViewScrollbar::mouseUp (const juce::MouseEvent& event)
{
    viewModel.lowerFollowHold();
    juce::ScrollBar::mouseUp (event);
}

void ViewScrollbar::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    if (! vertical)
    {
        viewModel.scrollTo (newRangeStart);
        return;
    }

    const auto span = viewModel.getNoteSpan();
    const auto current = viewModel.getVisibleNoteRange();
    // With span 88 and a view of 80–96, dragging to 80 moves the end past 88, so the range becomes
    // 72–88. With span 10 and 16 rows, it becomes −6–10 and then 0–16.
    auto moved = current.movedToStartAt (newRangeStart);

    if (moved.getEnd() > span)
        moved = moved.movedToEndAt (span);

    // The start wins over the end when the range is longer than the span.
    if (moved.getStart() < 0.0)
        moved = moved.movedToStartAt (0.0);

    // Skipping a range equal to the current one avoids a needless round trip through the view
    // model's listeners.
    if (moved != current)
        viewModel.setVisibleNoteRange (moved);
}

void ViewScrollbar::visibleTimeRangeChanged (juce::Range<double> range)
{
    if (! vertical)
        setCurrentRange (range, juce::sendNotificationAsync);
}

void ViewScrollbar::totalTimeRangeChanged (juce::Range<double> range)
{
    if (vertical)
        return;

    // The thumb was squeezed into the old limits (a restored view arrives before its
    // clips): it takes the view model's range again, or it stays a stub.
    setRangeLimits (range, juce::sendNotificationAsync);
    // The visible range is read back from the model after the limits change, rather than keeping
    // the clamped thumb.
    setCurrentRange (viewModel.getVisibleTimeRange(), juce::sendNotificationAsync);
}

void ViewScrollbar::noteSpanChanged (double span)
{
    if (vertical)
        setRangeLimits (0.0, juce::jmax (span, 0.0), juce::sendNotificationAsync);
}

void ViewScrollbar::visibleNoteRangeChanged (juce::Range<double> range)
{
    if (vertical)
        setCurrentRange (range, juce::sendNotificationAsync);
}
