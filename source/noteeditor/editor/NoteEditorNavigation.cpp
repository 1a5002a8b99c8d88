/*
 * Turns the note editor's mouse, wheel, pinch and key input into panning, zooming and note
 * editing. A left press picks a mouseMode (pan, zoomRectangle or passToLayer) from the modifiers
 * it carries, and mouseDrag and mouseUp then act on that mode, so a drag keeps the meaning it had
 * at the press. Zoom changes end in showView or setZoom. Both set the visible time through
 * viewModel before viewRect and scaleY, then call onZoomChanged and repaint the editor and the
 * piano. zoomHistory stacks the views that zoom rectangles replaced, so a ctrl+alt click can step
 * back to them.
 */
#include "noteeditor/editor/NoteEditor.h"

#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/piano/PianoVertical.h"
#include "plugin/settings/AppSettings.h"

#include <cmath>

namespace
{
/** Pixels the mouse must travel with ctrl+alt before a zoom rectangle starts. */
constexpr int zoomRectStartDistance = 5;

/** A zoom rectangle this small or smaller in either direction is discarded. */
constexpr int zoomRectMinimumSize = 20;

/** Entries the zoom history keeps before it drops its oldest (it then holds one more). */
constexpr size_t zoomHistoryLimit = 10;

// The smallest row scale setZoom allows: at 0.1 a tenth of all note rows fills the editor height.
constexpr double minimumRowScale = 0.1;
// Fraction of the current scale that one wheel unit changes: a delta of 0.2 scales by 1 - 0.5 *
// 0.2 = 0.9, so 10% less is shown.
constexpr double wheelStep = 0.5;
// Fraction of the visible length that one wheel unit scrolls: with 8 s shown, a delta of 1 moves
// the view by 1 s.
constexpr double wheelScrollFraction = 0.125;

// Pan is shift+ctrl without alt, or any press with the middle button.
bool isPanGesture (const juce::ModifierKeys& m)
{
    return (m.isShiftDown() && m.isCtrlDown() && ! m.isAltDown()) || m.isMiddleButtonDown();
}

// A zoom rectangle needs ctrl+alt without shift, so ctrl+alt+shift is neither pan nor zoom.
bool isZoomGesture (const juce::ModifierKeys& m)
{
    return m.isCtrlDown() && m.isAltDown() && ! m.isShiftDown();
}

bool carriesAnyButton (const juce::ModifierKeys& m)
{
    return m.isLeftButtonDown() || m.isRightButtonDown() || m.isMiddleButtonDown();
}
} // namespace

//==============================================================================
void NoteEditor::mouseDown (const juce::MouseEvent& e)
{
    // Focus is taken even while the editor is disabled, so key presses still reach keyPressed.
    if (isShowing())
        grabKeyboardFocus();

    if (! isEnabled())
        return;

    // Pairs with lowerFollowHold in mouseUp; while the hold is up, updatePlayhead doesn't move the
    // view to the playhead.
    if (carriesAnyButton (e.mods))
        viewModel.raiseFollowHold();

    commandManager.setFirstCommandTarget (this);

    // The first note layer whose playback range contains the clicked time, ends included, becomes
    // active before the press is handled, so the press goes to the region under the mouse.
    const auto t = xToTime (e.x);

    for (const auto& layer : registeredLayers)
    {
        if (auto* noteLayer = dynamic_cast<NoteLayer*> (layer.get());
            noteLayer != nullptr && layer->playbackStart <= t && t <= layer->playbackEnd)
        {
            setActiveLayer (noteLayer);
            break;
        }
    }

    // Right and middle presses go straight to the active layer, even outside note edit mode, and
    // set no mouse mode.
    if (! e.mods.isLeftButtonDown())
    {
        if (activeLayer != nullptr)
            activeLayer->mouseDown (e);

        return;
    }

    listeners.call ([this] (Listener& l) { l.trackClicked (editingTrack); });
    // Kept for mouseDrag and mouseUp, which measure the drag from this point.
    pressModifiers = e.mods;
    pressPosition = e.getMouseDownPosition();
    // Cleared so that an earlier Escape doesn't stop this press's ctrl+alt click from restoring
    // the last zoom.
    zoomRectCancelled = false;

    if (! viewModel.getTimeSelection().isEmpty())
        viewModel.setTimeSelection ({ 0.0f, 0.0f });

    if (isPanGesture (e.mods))
    {
        beginPan (pressPosition);
    }
    else if (isZoomGesture (e.mods))
    {
        mouseMode = zoomRectangle;
    }
    else
    {
        // Any other left press belongs to the layer, but the layer only receives it in note edit
        // mode.
        mouseMode = passToLayer;

        if (noteEditMode && activeLayer != nullptr)
            activeLayer->mouseDown (e);
    }
}

// Records the view at the press; mouseDrag moves it from these values by the whole distance from
// the press point.
void NoteEditor::beginPan (juce::Point<int> pressPoint)
{
    pressPosition = pressPoint;
    mouseMode = pan;
    panStartTime = viewModel.getVisibleTimeRange().getStart();
    panStartRect = viewRect;
    panning = true;
}

void NoteEditor::mouseDrag (const juce::MouseEvent& e)
{
    // Only left drags act; the mode chosen in mouseDown decides what they do.
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    const auto position = e.getPosition();

    if (mouseMode == pan)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        // Subtracting makes the content follow the mouse: dragging right by 30 view units moves
        // the view start 30 units left. Rows and time move separately, the time through viewModel.
        const auto x = panStartRect.getX() - (xToViewX (position.x) - xToViewX (pressPosition.x));
        const auto y = panStartRect.getY() - (yToRow (position.y) - yToRow (pressPosition.y));
        setViewRect (panStartRect.withPosition (x, y));
        viewModel.scrollTo (panStartTime - (xToTime (position.x) - xToTime (pressPosition.x)));
    }
    else if (mouseMode == zoomRectangle)
    {
        // The rectangle appears only once the mouse is at least 5 px from the press, rounded, with
        // ctrl+alt still held; a shorter drag counts as a click.
        if (! zoomRectActive && isZoomGesture (e.mods)
            && juce::roundToInt (position.getDistanceFrom (pressPosition)) >= zoomRectStartDistance)
        {
            zoomRectActive = true;
            zoomRect = { pressPosition, pressPosition };
        }

        if (zoomRectActive)
        {
            const auto old = zoomRect;
            zoomRect = zoomRectTo (position);
            // Repaints the union of the old and new rectangles, grown by one pixel, so the
            // outline's former edges are wiped too.
            repaint (old.getUnion (zoomRect).expanded (1));
        }
    }
    else if (noteEditMode && activeLayer != nullptr)
    {
        activeLayer->mouseDrag (e);
    }
}

void NoteEditor::mouseUp (const juce::MouseEvent& e)
{
    if (carriesAnyButton (e.mods))
        viewModel.lowerFollowHold();

    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    if (mouseMode == pan)
    {
        panning = false;
    }
    else if (mouseMode == zoomRectangle)
    {
        // After Escape the release neither zooms nor goes back to the previous view.
        if (! zoomRectActive && ! zoomRectCancelled)
        {
            // A ctrl+alt click without a drag steps back to the view before the last zoom
            // rectangle.
            restorePreviousZoom();
        }
        else if (zoomRectActive)
        {
            zoomRect = zoomRectTo (e.getPosition());
            zoomRectActive = false;

            // Both sides must exceed 20 px: a 25 x 15 rectangle is dropped and the view stays as
            // it was.
            if (zoomRect.getWidth() > zoomRectMinimumSize && zoomRect.getHeight() > zoomRectMinimumSize)
                applyZoomRect();

            zoomRect = {};
            repaint();
            repaintPiano();
        }
    }
    else if (noteEditMode && activeLayer != nullptr)
    {
        activeLayer->mouseUp (e);
    }

    // -99 marks that no note is sounding; a preview still on is stopped at the release.
    if (previewNoteNumber != -99)
        previewNote (-99);

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

juce::Rectangle<int> NoteEditor::zoomRectTo (juce::Point<int> position) const
{
    // Released outside the editor, the rectangle would reach past the note axis and
    // the time shown: it ends at the editor's edges.
    return juce::Rectangle<int> (pressPosition, position).getIntersection (getLocalBounds());
}

void NoteEditor::applyZoomRect()
{
    if (zoomHistory.size() > zoomHistoryLimit)
        zoomHistory.erase (zoomHistory.begin());

    zoomHistory.push_back ({ viewRect, viewModel.getVisibleTimeRange() });

    // Everything from the view as it is before any of it changes.
    const auto x = xToViewX (zoomRect.getX());
    const auto y = yToRow (zoomRect.getY());
    // The pixel rectangle becomes view units and seconds: a drag from x 100 to x 300 shows the
    // times under those two pixels across the full width.
    const juce::Rectangle<double> rect { x, y, xToViewX (zoomRect.getRight()) - x, yToRow (zoomRect.getBottom()) - y };
    showView (rect, { xToTime (zoomRect.getX()), xToTime (zoomRect.getRight()) });
}

// Sets an exact view for zoom rectangles and history; unlike setZoom, it neither clamps nor keeps
// an anchor in place.
void NoteEditor::showView (juce::Rectangle<double> rect, juce::Range<double> time)
{
    // Time first: its refresh rounds the view rectangle, which must not round these rows.
    viewModel.setVisibleTimeRange (time);
    viewRect = rect;
    // The row scale follows from the height: 12 rows out of 120 give 0.1.
    scaleY = rect.getHeight() / totalRect.getHeight();
    viewModel.setVisibleNoteRange ({ rect.getY(), rect.getBottom() });
    notifyZoomChanged();
    repaintPiano();
    repaint();
}

void NoteEditor::restorePreviousZoom()
{
    // With an empty history the click changes nothing.
    if (zoomHistory.empty())
        return;

    const auto entry = zoomHistory.back();
    zoomHistory.pop_back();
    showView (entry.viewRect, entry.visibleTime);
}

//==============================================================================
void NoteEditor::mouseMove (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    if (! isEnabled())
        return;

    // The piano's marker follows the mouse row only while at least one layer is registered.
    if (piano != nullptr && ! registeredLayers.empty())
        piano->setMarkerY (e.y);

    updateCursor (e);
}

void NoteEditor::updateCursor (const juce::MouseEvent& e)
{
    // Shows what a press would do with the modifiers held now, tested in the same order as
    // mouseDown.
    if (isPanGesture (e.mods))
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else if (isZoomGesture (e.mods))
        setMouseCursor (zoomCursor);
    else if (noteEditMode && activeLayer != nullptr)
        activeLayer->updateMouseCursor (e);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void NoteEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || viewModel.getTotalTimeRange().getLength() == 0.0)
        return;

    const auto direction = settings.isMouseWheelReversed() ? -1.0 : 1.0;
    const auto dx = wheel.deltaX * direction;
    const auto dy = wheel.deltaY * direction;
    // The larger axis decides, so horizontal swipes work like a vertical wheel.
    const auto d = std::abs (dx) > std::abs (dy) ? dx : dy;

    // shift+ctrl zooms the rows only and keeps scaleX as it is.
    if (e.mods.isShiftDown() && e.mods.isCtrlDown())
    {
        if (d != 0.0)
            setZoom (scaleX, scaleY - scaleY * wheelStep * d);

        return;
    }

    // wheelAction 0 zooms time and 1 scrolls it; shift swaps the two, and other values do nothing.
    auto action = viewModel.wheelAction;

    if (e.mods.isShiftDown())
        action = action == 0 ? 1 : 0;

    if (action == 0)
    {
        // Zooms around the time under the last mouse position; with no width there is no pixel to
        // map, so 0 is used.
        const auto anchor = getWidth() == 0 ? 0.0 : xToTime (lastMousePosition.x);
        viewModel.zoomTo (scaleX - scaleX * wheelStep * d, anchor);
        return;
    }

    // Scrolling is skipped while playback runs in continuous follow mode.
    if (action != 1 || (playHead.isPlaying() && viewModel.followMode == ViewModel::followContinuous))
        return;

    const auto visible = viewModel.getVisibleTimeRange();
    const auto length = viewModel.visibleLength;
    // Clamped so the view can't scroll past either end: with 60 s in total and 8 s shown, starts
    // run from 0 to 52; a total shorter than the view pins the start at 0.
    const auto latestStart = std::max (viewModel.getTotalTimeRange().getEnd() - length, 0.0);
    const auto start = juce::jlimit (0.0, latestStart, visible.getStart() - d * length * wheelScrollFraction);
    viewModel.setVisibleTimeRange ({ start, start + length });
}

void NoteEditor::mouseMagnify (const juce::MouseEvent&, float scaleFactor)
{
    if (! isEnabled() || viewModel.getTotalTimeRange().getLength() == 0.0 || scaleFactor == 0.0f)
        return;

    // Pinching out by 2 gives k = 0.5, halving both scales so half as much shows; rows go through
    // setZoom, time through zoomAroundAnchor.
    const auto k = 1.0 / scaleFactor;
    setZoom (scaleX, k * scaleY);
    viewModel.zoomAroundAnchor (k * scaleX);
}

// Sets both scales as fractions of the total time and the total rows, keeping an anchor point in
// place on each axis.
void NoteEditor::setZoom (double newScaleX, double newScaleY)
{
    const auto totalLength = viewModel.getTotalTimeRange().getLength();

    // The negated test also stops on a NaN length.
    if (! (totalLength > 0.0))
        return;

    // NaN falls back to minZoom, and other values are clamped to minZoom..maxZoom; with no shown
    // layers the rows stay at full height.
    scaleX = std::isnan (newScaleX) ? viewModel.minZoom : juce::jlimit (viewModel.minZoom, viewModel.maxZoom, newScaleX);
    const auto rowScale = shownLayers.empty() ? 1.0
                                              : std::isnan (newScaleY) ? minimumRowScale : juce::jlimit (minimumRowScale, 1.0, newScaleY);

    const auto visible = viewModel.getVisibleTimeRange();
    // The time that must stay in place is chosen by the view model's zoom anchor; any anchor not
    // listed uses the play position.
    const auto timeAnchor = [&]
    {
        switch (viewModel.zoomAnchor)
        {
            case ViewModel::anchorVisibleStart: return visible.getStart();
            case ViewModel::anchorVisibleCentre: return visible.getStart() + viewModel.visibleLength / 2.0;
            case ViewModel::anchorMousePosition: return xToTime (lastMousePosition.x);
            default: return playHead.getPlayPosition();
        }
    }();
    const auto rowAnchor = getHeight() == 0 ? 0.0 : yToRow (lastMousePosition.y);
    // A copy of the rows taken before the time step can change viewRect.
    const auto rows = viewRect;

    // Time first: its refresh rounds the view rectangle, which would cut the rows set below.
    const auto newLength = std::max (totalLength * scaleX, 0.01);
    const auto s = visible.getStart(), e = visible.getEnd();
    const auto span = e - s;
    // Each side scales by its share of the old span, so the anchor keeps its fraction: 10..20 s
    // anchored at 12 s with a new length of 5 s becomes 11..16 s. An empty old span starts the new
    // range at its start.
    const juce::Range<double> newTime = span > 0.0 ? juce::Range<double> (timeAnchor - (timeAnchor - s) / span * newLength,
                                                                          timeAnchor + (e - timeAnchor) / span * newLength)
                                                   : juce::Range<double>::withStartAndLength (s, newLength);

    // An unchanged range is passed to the editor's own handler instead of being set again.
    if (newTime == visible)
        visibleTimeRangeChanged (visible);
    else
        viewModel.setVisibleTimeRange (newTime);

    // The time step's refresh may have set the row scale of the old rows.
    scaleY = rowScale;
    const auto newHeight = std::max (scaleY * totalRect.getHeight(), 0.01);
    const auto y = rows.getY(), h = rows.getHeight();
    // Rows scale the same way around the row under the mouse and are then pushed back inside
    // totalRect. The bottom check comes first, so a view taller than the total ends up pinned to
    // the top.
    auto r = viewRect.withY (h > 0.0 ? rowAnchor - (rowAnchor - y) / h * newHeight : y).withHeight (newHeight);

    if (r.getBottom() > totalRect.getBottom())
        r.setY (totalRect.getBottom() - r.getHeight());

    if (r.getY() < totalRect.getY())
        r.setY (totalRect.getY());

    viewRect = r;
    viewModel.setVisibleNoteRange ({ r.getY(), r.getBottom() });
    notifyZoomChanged();
    repaintPiano();
    repaint();
}

bool NoteEditor::keyPressed (const juce::KeyPress& key)
{
    auto handled = false;
    const auto mods = key.getModifiers();

    // Escape without shift, ctrl or alt cancels a rectangle that is being drawn; zoomRectCancelled
    // then tells mouseUp not to restore the previous zoom either.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && zoomRectActive
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        zoomRectActive = false;
        zoomRectCancelled = true;
        zoomRect = {};
        repaint();
        setMouseCursor (juce::MouseCursor::NormalCursor);

        if (viewModel.getTimeSelection() != juce::Range<float> (0.0f, 0.0f))
            viewModel.setTimeSelection ({ 0.0f, 0.0f });

        handled = true;
    }

    if (noteEditMode && activeLayer != nullptr)
        handled = activeLayer->keyPressed (key) || handled;

    return handled;
}

//==============================================================================
void NoteEditor::notifyZoomChanged()
{
    if (onZoomChanged)
        onZoomChanged (scaleX, scaleY);
}

void NoteEditor::updateShownLayersState()
{
    // Reports only whether any layer is shown.
    if (onShownLayersChanged)
        onShownLayersChanged (! shownLayers.empty());
}

void NoteEditor::repaintPiano()
{
    if (piano != nullptr)
        piano->repaint();
}

void NoteEditor::setVerticalPiano (PianoVertical* newPiano)
{
    piano = newPiano;
}
