/*
 * Holds one editor view's time range, zoom, note rows, follow settings and selections, and calls
 * listeners synchronously when a stored value actually changes. Every scroll and zoom path ends in
 * setVisibleTimeRange, which applies the length, start and end limits, recomputes zoomFactor from
 * the result, and is the only place visibleLength and visibleTimeRange are written. scrollTo keeps
 * visibleLength and holds the start inside the timeline, zoomTo derives a new length from the
 * timeline end and the anchor's share of the old view, and followPlayhead picks a scroll target
 * from followMode.
 */
#include "noteeditor/viewmodel/ViewModel.h"

#include "plugin/processor/PlayHeadState.h"

#include <cmath>

namespace
{
// Visible ranges shorter than this are stretched by setVisibleTimeRange to this length.
constexpr double minimumVisibleLength = 2.0;
// Timelines shorter than this do not cut the visible end, so a timeline under the minimum visible
// length can still be shown at that length.
constexpr double shortestTimelineToCut = 3.0;
constexpr double scrollStepFraction = 0.03;
} // namespace

ViewModel::ViewModel (PlayHeadState* playHeadState)
    : playHead (playHeadState)
{
}

void ViewModel::addListener (Listener* listener) { listeners.add (listener); }
void ViewModel::removeListener (Listener* listener) { listeners.remove (listener); }

void ViewModel::lowerFollowHold() noexcept
{
    if (followHoldCount > 0)
        --followHoldCount;
}

// Example: a ratio of 0.001 gives 0.003, 1.5 gives 1.0, and the NaN from 0 / 0 gives minZoom.
double ViewModel::clampZoom (double factor) const noexcept
{
    // jlimit lets NaN through; a zero-length timeline gives one.
    return std::isnan (factor) ? minZoom : juce::jlimit (minZoom, maxZoom, factor);
}

// Example: 2.5e6 gives 1.0e6, minus infinity gives -1.0e6, NaN gives 0.
double ViewModel::limitPixel (double x) noexcept
{
    constexpr auto farOffScreen = 1.0e6;
    return std::isnan (x) ? 0.0 : juce::jlimit (-farOffScreen, farOffScreen, x);
}

// Without a play-head state, the play-position zoom anchor becomes time 0.
double ViewModel::getPlayPosition() const
{
    return playHead != nullptr ? playHead->getPlayPosition() : 0.0;
}

//==============================================================================
void ViewModel::setTotalTimeRange (juce::Range<double> range)
{
    // Equal ranges return early so listeners hear only real changes; the visible range is not
    // limited again against the new total.
    if (range == totalTimeRange)
        return;

    totalTimeRange = range;
    notify ([range] (Listener& l) { l.totalTimeRangeChanged (range); });
}

void ViewModel::setVisibleTimeRange (juce::Range<double> requested)
{
    auto range = requested;

    if (range.getLength() < minimumVisibleLength)
    {
        // The new end is the request's start plus the minimum, while the start stays where the
        // view already begins: with a view of 10..20, a request for 30..31 becomes 10..32, and a
        // request for 5..6 yields an empty range.
        range = { visibleTimeRange.getStart(), requested.getStart() + minimumVisibleLength };

        // A short request starting well before the view would leave nothing to show.
        if (range.isEmpty())
            return;
    }

    // A negative start moves to 0 and keeps the length: -3..5 becomes 0..8.
    if (range.getStart() < 0.0)
        range = { 0.0, std::max (range.getLength(), 0.0) };

    const auto totalEnd = totalTimeRange.getEnd();

    // With a timeline of 0..60, a request for 55..70 becomes 55..60; timelines shorter than 3 are
    // never cut.
    if (range.getEnd() > totalEnd && totalEnd >= shortestTimelineToCut)
        range = { std::min (range.getStart(), totalEnd), totalEnd };

    // Set before the equality check, so even an unchanged range resets zoomFactor to the clamped
    // ratio: 10 s of a 100 s timeline gives 0.1.
    zoomFactor = clampZoom (range.getLength() / totalTimeRange.getLength());

    if (range == visibleTimeRange)
        return;

    // visibleLength is updated before listeners run, so a listener that reads it sees the new
    // length.
    visibleLength = range.getLength();
    visibleTimeRange = range;
    notify ([range] (Listener& l) { l.visibleTimeRangeChanged (range); });
}

void ViewModel::scrollTo (double start)
{
    // The end is pulled back to the timeline end first and the start raised to 0 second, so the
    // start rule wins when the view is longer than the timeline. Example: timeline ending at 60,
    // length 20, start 50 gives 40..60.
    juce::Range<double> range { start, start + visibleLength };
    const auto totalEnd = totalTimeRange.getEnd();

    if (range.getEnd() > totalEnd)
        range = { totalEnd - visibleLength, totalEnd };

    if (range.getStart() < 0.0)
        range = { 0.0, visibleLength };

    // setVisibleTimeRange still applies its own minimum length and end limits to this range.
    if (range != visibleTimeRange)
        setVisibleTimeRange (range);
}

void ViewModel::scrollLeft()
{
    // Example: a view of 100..110 scrolls to start at 99.7.
    scrollTo (visibleTimeRange.getStart() - scrollStepFraction * visibleTimeRange.getLength());
}

void ViewModel::scrollRight()
{
    scrollTo (visibleTimeRange.getStart() + scrollStepFraction * visibleTimeRange.getLength());
}

void ViewModel::zoomTo (double factor, double anchorTime)
{
    const auto totalEnd = totalTimeRange.getEnd();

    // Written as a negation so that a NaN end also returns.
    if (! (totalEnd > 0.0))
        return;

    zoomFactor = clampZoom (factor);
    // The length is measured against the timeline end, not its length, with a floor of 0.01:
    // factor 0.1 on an end of 120 gives 12.
    const auto newLength = std::max (zoomFactor * totalEnd, 0.01);

    const auto start = visibleTimeRange.getStart();
    const auto end = visibleTimeRange.getEnd();
    const auto oldLength = end - start;

    // Nothing shown yet: there is no relative position to keep, so centre on the anchor.
    const auto startFraction = oldLength > 0.0 ? (anchorTime - start) / oldLength : 0.5;
    const auto endFraction = oldLength > 0.0 ? (end - anchorTime) / oldLength : 0.5;

    // The anchor keeps its share of the view: view 0..20, anchor 5 and new length 10 give
    // fractions 0.25 and 0.75, so the range 2.5..12.5.
    setVisibleTimeRange ({ anchorTime - startFraction * newLength, anchorTime + endFraction * newLength });
}

void ViewModel::zoomAroundAnchor (double factor)
{
    auto anchor = 0.0;

    // Any other value, anchorMousePosition included, leaves the anchor at time 0.
    switch (zoomAnchor)
    {
        case anchorPlayPosition:  anchor = getPlayPosition(); break;
        case anchorVisibleStart:  anchor = visibleTimeRange.getStart(); break;
        case anchorVisibleCentre: anchor = (visibleTimeRange.getStart() + visibleTimeRange.getEnd()) / 2.0; break;
        default: break;
    }

    zoomTo (factor, anchor);
}

void ViewModel::zoomIn()
{
    const auto totalLength = totalTimeRange.getLength();
    // Example: 20 s visible of 100 s gives factor 0.16; a zero-length timeline passes 1.0 instead
    // of dividing by zero.
    zoomAroundAnchor (totalLength == 0.0 ? 1.0 : visibleTimeRange.getLength() * 0.8 / totalLength);
}

void ViewModel::zoomOut()
{
    const auto totalLength = totalTimeRange.getLength();
    // Example: 20 s visible of 100 s gives factor 0.24.
    zoomAroundAnchor (totalLength == 0.0 ? 1.0 : visibleTimeRange.getLength() * 1.2 / totalLength);
}

void ViewModel::followPlayhead (double t, bool jump)
{
    if (followMode == followContinuous)
    {
        // Puts t at continuousFraction of the view: length 20 and t 50 give start 40.
        const auto newStart = t - continuousFraction * visibleLength;

        if (t > newStart)
            scrollTo (newStart);

        return;
    }

    if (followMode != followPage)
        return;

    const auto start = visibleTimeRange.getStart();
    const auto end = visibleTimeRange.getEnd();

    // A loop the user can see keeps the view still while it plays round.
    if (playHead != nullptr && playHead->isLooping())
    {
        const auto loop = playHead->getLoopRange();

        if (loop.start >= start && loop.end <= end)
            return;
    }

    // Example: a view of 0..100 has its lead margin at 10 and its trail margin at 90.
    const auto length = end - start;
    const auto leadMargin = start + pageLeadFraction * length;
    const auto trailMargin = start + pageTrailFraction * length;

    if (jump)
    {
        // A jump keeps the view while t lies between the view start and the trail margin;
        // otherwise t goes to the lead margin, pulled back so the page ends at the timeline end:
        // length 100, end 500 and t 450 give 440, excess 40, start 400.
        if (start <= t && t <= trailMargin)
            return;

        auto newStart = t - pageLeadFraction * length;
        const auto excess = newStart + length - totalTimeRange.getEnd();

        if (excess > 0.0)
            newStart -= excess;

        scrollTo (newStart);
    }
    else if (t < leadMargin)
    {
        // Example with view 0..100: t 5 scrolls to start -5, which scrollTo raises to 0.
        scrollTo (t - pageLeadFraction * length);
    }
    else if (t > trailMargin)
    {
        // Example with view 0..100: t 150 scrolls to start 60, putting t on the trail margin.
        scrollTo (t - pageTrailFraction * length);
    }
}

//==============================================================================
void ViewModel::setNoteSpan (double span)
{
    // Exact comparison, so only a different value reaches listeners.
    if (span == noteSpan)
        return;

    noteSpan = span;
    notify ([span] (Listener& l) { l.noteSpanChanged (span); });
}

void ViewModel::setVisibleNoteRange (juce::Range<double> range)
{
    if (range == visibleNoteRange)
        return;

    visibleNoteRange = range;
    notify ([range] (Listener& l) { l.visibleNoteRangeChanged (range); });
}

void ViewModel::setTimeSelection (juce::Range<float> range)
{
    if (range == timeSelection)
        return;

    timeSelection = range;
    notify ([range] (Listener& l) { l.timeSelectionChanged (range); });
}

void ViewModel::setHostSelection (juce::Range<float> range)
{
    if (range == hostSelection)
        return;

    hostSelection = range;
    notify ([range] (Listener& l) { l.hostSelectionChanged (range); });
}
