/*
 * Paints the bar ruler and turns presses on it into play-position moves, pans or loop ranges. Time
 * maps linearly to pixels across the view model's visible range, and timeAtX inverts that mapping.
 * A press goes to the pan helper first. If the helper does not take it, a press in the loop strip
 * (the top 60 percent of the usable height) starts a time selection in the view model, which
 * timeSelectionChanged copies into selection; a press elsewhere moves the play position. On
 * release, a wide enough selection becomes the host's loop range, and the selection is then
 * cleared.
 */
#include "noteeditor/ruler/BarTrack.h"

#include "noteeditor/editor/EditorCursors.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

BarTrack::BarTrack (PlayHeadState& playHead, ViewModel& model, SongDataModel& song, bool canEditLoop)
    : playheadMarker (playHead, model, *this),
      playHeadState (playHead),
      viewModel (model),
      songModel (song),
      loopMarkers (playHead, model, song, findColour (ZernoLookAndFeel::loopMarkerColourId)),
      loopEditing (canEditLoop),
      loopCursor (EditorCursors::loopCursor())
{
    setWantsKeyboardFocus (true);
    setPaintingIsUnclipped (true);

    addAndMakeVisible (loopMarkers);
    loopMarkers.setAlwaysOnTop (true);
    // The loop markers show only while the host loops, and loopStateChanged keeps them in step.
    loopMarkers.setVisible (playHeadState.isLooping());
    addAndMakeVisible (playheadMarker);
    repaint();

    playHeadState.addListener (this);
    viewModel.addListener (this);
    songModel.addListener (this);
}

BarTrack::~BarTrack()
{
    playHeadState.removeListener (this);
    songModel.removeListener (this);
    viewModel.removeListener (this);
}

double BarTrack::timeAtX (double x) const
{
    if (getWidth() == 0)
        return 0.0;

    // Linear map from pixels to seconds: at 800 pixels wide, with 20 s visible from 10 s, x 200
    // gives 15 s.
    return x * viewModel.visibleLength / getWidth() + viewModel.getVisibleTimeRange().getStart();
}

void BarTrack::movePlayPosition (double seconds, bool snap)
{
    if (snap)
        seconds = songModel.snap (seconds, 6);

    // A drag left of the ruler can give negative times, so the time is clamped to 0.
    playHeadState.setPlayPosition (std::max (seconds, 0.0));
}

void BarTrack::resized()
{
    const auto usable = std::max (getHeight() - 4, 0);
    // The loop strip is the top 60 percent of the height less 4: at a height of 24 it is 12 pixels
    // tall, and rows 0 to 10 count as inside.
    loopStripHeight = (int) (0.6 * usable);
    loopStripRows = { 0, loopStripHeight - 1 };

    const auto markerHeight = (int) (0.7 * usable);
    loopMarkers.setBounds (0, std::min (markerHeight, 2), getWidth(), std::max (markerHeight - 2, 0));

    playheadMarker.setPlayheadTime (playHeadState.getPlayPosition());
    // At a height of 24, the playhead marker gets bounds (-1, 14, 13, 13), below the loop strip.
    const auto r = (int) std::round ((getHeight() - loopStripHeight - 1) * 0.9);
    playheadMarker.setBounds (-1, std::min (usable, loopStripHeight) + 2, std::max (r + 3, 0),
                              std::max (getHeight() - loopStripHeight + 1, 0));
}

void BarTrack::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto background = findColour (ZernoLookAndFeel::rulerBackgroundColourId);
    const auto light = background.brighter (0.4f);
    const auto dark = background.darker (0.4f);

    g.setGradientFill (juce::ColourGradient::vertical (light, 0.0f, dark, (float) height));
    g.fillAll();
    g.setColour (light);
    g.fillRect (0, 0, width, 1);
    g.setColour (dark);
    g.fillRect (0, 1, width, 1);

    const auto visibleLength = viewModel.visibleLength;

    // A view with no length has no pixels for its beats.
    if (visibleLength <= 0.0 || width == 0)
        return;

    const auto visibleStart = viewModel.getVisibleTimeRange().getStart();
    songModel.getBeatMarkers (visibleStart, visibleStart + visibleLength, false, false, beats);

    auto lineColour = findColour (ZernoLookAndFeel::barLineColourId);
    auto numberColour = findColour (ZernoLookAndFeel::rulerTextColourId);

    if (! isEnabled())
    {
        lineColour = lineColour.withAlpha (0.5f);
        numberColour = numberColour.withAlpha (0.5f);
    }

    const auto tickColour = lineColour.brighter (0.4f);
    // Beat ticks start halfway down the area below the strip (y 20 at a height of 24), while bar
    // lines start just below the strip.
    const auto tickTop = (height - loopStripHeight) / 2 + loopStripHeight + 2;

    juce::Graphics::ScopedSaveState saved (g);
    // The translation subtracts the visible start, so a beat drawn at width × time / length lands
    // at width × (time − start) / length: with 800 pixels and 20 s visible from 10 s, a beat at 15
    // s lands at x 200.
    g.addTransform (juce::AffineTransform::translation ((float) (-width * visibleStart / visibleLength), 0.0f));

    for (const auto& beat : beats)
    {
        const auto t = (float) (width * beat.time / visibleLength);

        if (beat.beatNumber == 1)
        {
            g.setColour (numberColour);
            g.drawText (juce::String (beat.barIndex),
                        juce::Rectangle<int>::leftTopRightBottom ((int) (t + 3.0f), loopStripHeight - 2, (int) (t + 30.0f), height - 5),
                        juce::Justification::bottomLeft, false);
            g.setColour (lineColour);
            g.fillRect (juce::Rectangle<float> (t - 0.5f, (float) (loopStripHeight + 2), 1.0f, (float) (height - loopStripHeight - 2)));
        }
        else
        {
            g.setColour (tickColour);
            g.fillRect (juce::Rectangle<float> (t - 0.5f, (float) tickTop, 1.0f, (float) (height - tickTop)));
        }
    }
}

bool BarTrack::isInLoopStrip (int y) const noexcept
{
    return loopEditing && loopDragEnabled && loopStripRows.contains (y);
}

void BarTrack::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    if (event.mods.isRightButtonDown() && ! event.mods.isShiftDown() && ! event.mods.isAltDown())
    {
        // A right press without shift or alt only records its position; it leaves the play
        // position and the selection alone.
        pressPosition = event.getPosition();
        return;
    }

    panDrag.mouseDown (event);

    // Once the pan helper takes a press, nothing else handles it.
    if (panDrag.isDragging())
        return;

    if (isInLoopStrip (event.y))
    {
        selectionCancelled = false;
        selecting = true;
        pressPosition = event.getPosition();
        // The selection starts empty at the snapped press time, and each drag then moves one of
        // its ends.
        const auto t = songModel.snap (timeAtX (juce::roundToInt (event.getMouseDownPosition().x)), 6);
        viewModel.setTimeSelection ({ t, t });
        repaint();
        return;
    }

    // Outside the strip, the press moves the play position, snapped unless shift is held or the
    // host is playing.
    movePlayPosition (timeAtX (event.x), ! event.mods.isShiftDown() && ! playHeadState.isPlaying());
}

void BarTrack::mouseDrag (const juce::MouseEvent& event)
{
    if (! isEnabled() || panDrag.mouseDrag (event))
        return;

    if (event.mods.isRightButtonDown() && ! event.mods.isShiftDown() && ! event.mods.isAltDown())
        return;

    if (selecting)
    {
        if (selectionCancelled)
            return;

        auto t = timeAtX (event.x);

        // Snapping while dragging also needs a grid to be set, and holding shift turns it off.
        if (songModel.snapGridLength.has_value() && ! event.mods.isShiftDown())
            t = songModel.snap (t, 6);

        // The end under the pointer moves; passing the other end turns the span around.
        selection = event.x < pressPosition.x ? selection.withStart ((float) t) : selection.withEnd ((float) t);
        viewModel.setTimeSelection (selection);
        repaint();
        return;
    }

    // Outside a selection, a left drag without ctrl or alt moves the play position the same way
    // the press does.
    if (event.mods.isLeftButtonDown() && ! event.mods.isCtrlDown() && ! event.mods.isAltDown())
        movePlayPosition (timeAtX (event.x), ! event.mods.isShiftDown() && ! playHeadState.isPlaying());
}

void BarTrack::mouseUp (const juce::MouseEvent& event)
{
    // The pan helper gets the release before any of the early returns.
    panDrag.mouseUp (event);

    if (event.mods.isRightButtonDown())
        return;

    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (! selecting)
        return;

    // The release position is applied as one last drag before the selection is judged.
    mouseDrag (event);
    selecting = false;

    if (! selectionCancelled && viewModel.visibleLength > 0.0)
    {
        const auto width = (double) getWidth();
        const auto start = (double) selection.getStart();
        const auto end = (double) selection.getEnd();

        // The span must be at least minLoopPixels wide and longer than 10 ms: at 600 pixels wide
        // with 20 s visible, a 1 s span is 30 pixels and just qualifies.
        if ((int) ((end * width - start * width) / viewModel.visibleLength) >= minLoopPixels && end - start > 0.01)
        {
            playHeadState.setLoopRange (selection.getStart(), selection.getEnd());

            // Without a host to loop, a switched flag would show a loop that does not exist.
            if (playHeadState.hasHostPlaybackController())
                playHeadState.setLooping (true);
        }
    }

    clearTimeSelection();
}

void BarTrack::clearTimeSelection()
{
    viewModel.setTimeSelection ({});
}

bool BarTrack::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && selecting)
    {
        // A cancelled selection ignores the rest of the drag, and its release makes no loop.
        selectionCancelled = true;
        clearTimeSelection();
    }

    // Escape goes on to the parents as well.
    return false;
}

void BarTrack::mouseMove (const juce::MouseEvent& event)
{
    if (! isEnabled() || panDrag.mouseMove (event))
        return;

    setMouseCursor (isInLoopStrip (event.y) ? loopCursor : juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

void BarTrack::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (wheelTarget != nullptr && wheelTarget->isEnabled())
        wheelTarget->mouseWheelMove (event.getEventRelativeTo (wheelTarget), wheel);
    else
        juce::Component::mouseWheelMove (event, wheel);
}

void BarTrack::visibleTimeRangeChanged (juce::Range<double>)
{
    repaint();
}

void BarTrack::timeSelectionChanged (juce::Range<float> range)
{
    selection = range;
    repaint();
}

void BarTrack::loopStateChanged (bool looping)
{
    loopMarkers.setVisible (looping);
}

void BarTrack::songTimelineChanged()
{
    repaint();
}
