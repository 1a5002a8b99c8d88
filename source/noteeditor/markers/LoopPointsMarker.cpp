/*
 * Keeps three marker children over the loop range held by the play-head state and turns their
 * mouse gestures into new loop ranges. Pixels and times convert through the view model's visible
 * start and length. A press records the time under the mouse and the range as it stood; drags and
 * the release move from those and write the result to the play-head state. The state's
 * loopRangeChanged callback then lays the markers out again. Visible-range changes re-lay out only
 * while shown.
 */
#include "noteeditor/markers/LoopPointsMarker.h"

LoopPointsMarker::LoopPointsMarker (PlayHeadState& playHead, ViewModel& model, SongDataModel& song, juce::Colour markerColour)
    : playHeadState (playHead), viewModel (model), songModel (song), colour (markerColour)
{
    // Clicks on the empty container fall through to what lies behind; only the child markers
    // receive them.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (centreMarker);
    addAndMakeVisible (startMarker);
    addAndMakeVisible (endMarker);

    playHeadState.addListener (this);
    viewModel.addListener (this);
}

LoopPointsMarker::~LoopPointsMarker()
{
    viewModel.removeListener (this);
    playHeadState.removeListener (this);
}

void LoopPointsMarker::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);

    // While hidden, visibleTimeRangeChanged skips layout, so the markers are brought up to date
    // when shown again.
    if (shouldBeVisible)
        layoutMarkers (playHeadState.getLoopRange());
}

void LoopPointsMarker::resized()
{
    startMarker.setBounds (startMarker.getX(), startMarker.getY(), handleWidth, getHeight());
    endMarker.setBounds (endMarker.getX(), endMarker.getY(), handleWidth, getHeight());
    centreMarker.setBounds (centreMarker.getX(), centreMarker.getY(), centreMarker.getWidth(), getHeight());
    layoutMarkers (playHeadState.getLoopRange());
}

double LoopPointsMarker::timeAtX (double x) const
{
    if (getWidth() == 0)
        return 0.0;

    // Example: width 1000, visibleLength 10 s and view start 5 s put x 250 at 7.5 s.
    return x * viewModel.visibleLength / getWidth() + viewModel.getVisibleTimeRange().getStart();
}

float LoopPointsMarker::xForTime (double seconds) const
{
    if (viewModel.visibleLength <= 0.0)
        return 0.0f;

    return (float) ((seconds - viewModel.getVisibleTimeRange().getStart()) * getWidth() / viewModel.visibleLength);
}

void LoopPointsMarker::layoutMarkers (PlayHeadState::LoopRange range)
{
    const auto xs = xForTime (range.start);
    const auto xe = xForTime (range.end);
    const auto place = [] (LoopPointMarker& handle, float x)
    {
        // The handle is moved by a transform, not by its bounds, centring its width on x: a
        // 13-pixel handle for x 100 is shifted by 94.
        handle.setTransform (juce::AffineTransform::translation (x - (float) handle.getWidth() * 0.5f + 0.5f, 0.0f));
    };

    place (startMarker, xs);
    place (endMarker, xe);

    const auto left = std::min ((int) xs, (int) xe);
    centreMarker.setBounds (left, centreMarker.getY(), (int) xe - left, centreMarker.getHeight());
    startMarker.setBounds (startMarker.getX(), 0, startMarker.getWidth(), getHeight());
    endMarker.setBounds (endMarker.getX(), 0, endMarker.getWidth(), getHeight());
}

void LoopPointsMarker::loopRangeChanged (float start, float end)
{
    layoutMarkers ({ start, end });
    repaint();
}

void LoopPointsMarker::loopStateChanged (bool)
{
    repaint();
}

void LoopPointsMarker::visibleTimeRangeChanged (juce::Range<double>)
{
    if (isVisible())
        layoutMarkers (playHeadState.getLoopRange());
}

void LoopPointsMarker::timeSelectionChanged (juce::Range<float>)
{
    repaint();
}

void LoopPointsMarker::markerMouseDown (BaseMarker&, const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // Drags are measured from this press: the time under it and the loop range as it stood.
    pressTime = timeAtX (event.getEventRelativeTo (this).position.x);
    workingRange = currentLoopRange();
}

void LoopPointsMarker::markerMouseDrag (BaseMarker& marker, const juce::MouseEvent& event)
{
    moveMarker (marker, event, ! event.mods.isShiftDown());
}

void LoopPointsMarker::markerMouseUp (BaseMarker& marker, const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        moveMarker (marker, event, ! event.mods.isShiftDown());
}

void LoopPointsMarker::markerDoubleClick (BaseMarker&, const juce::MouseEvent&)
{
    // Without a host to loop, a switched flag would show a loop that does not exist.
    if (playHeadState.hasHostPlaybackController())
        playHeadState.setLooping (! playHeadState.isLooping());
}

juce::Range<float> LoopPointsMarker::currentLoopRange() const
{
    const auto range = playHeadState.getLoopRange();
    // An end before the start is read as an empty range at the start.
    return { range.start, std::max (range.start, range.end) };
}

void LoopPointsMarker::moveMarker (BaseMarker& marker, const juce::MouseEvent& event, bool snappingWanted)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // Holding shift, or a song with no snap grid, leaves the time unsnapped.
    const auto snap = snappingWanted && songModel.snapGridLength.has_value();
    auto t = timeAtX (event.getEventRelativeTo (this).position.x);

    if (&marker == &centreMarker)
    {
        // The whole loop moves, its length kept; it stops at 0 rather than reach before the song.
        const auto current = currentLoopRange();
        // The offset is applied to the range at the press, not to the last drag, so the move
        // follows the mouse without accumulating. Example: loop 2–4 s pressed at 10 s and dragged
        // to 8.5 s gives start 0.5 s and end 2.5 s.
        const auto start = std::max (workingRange.getStart() + (float) (t - pressTime), 0.0f);
        playHeadState.setLoopRange (start, start + current.getLength());
        return;
    }

    if (snap)
        t = songModel.snap (t, 6);

    if (&marker == &startMarker)
    {
        t = std::max (t, 0.0);

        // Compared in whole pixels: a start dragged onto or past the end's pixel is held at the
        // time of that pixel, so the handles cannot cross.
        if ((int) xForTime (t) >= (int) xForTime (workingRange.getEnd()))
            t = timeAtX ((int) xForTime (workingRange.getEnd()));

        workingRange = workingRange.withStart ((float) t);
    }
    else
    {
        // The end likewise stops at the start's pixel, so the range never runs backwards.
        if ((int) xForTime (t) < (int) xForTime (workingRange.getStart()))
            t = timeAtX ((int) xForTime (workingRange.getStart()));

        workingRange = workingRange.withEnd ((float) t);
    }

    playHeadState.setLoopRange (workingRange.getStart(), workingRange.getEnd());
}
