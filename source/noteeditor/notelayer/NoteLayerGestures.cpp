/*
 * Turns the note editor's mouse and key events into live note edits and then into undo
 * transactions. A left press picks the note under the pointer and a drag mode. mouseDrag waits for
 * a few pixels of travel, then either snapshots the selection in startDrag and moves the notes
 * live, or draws a rubber band. mouseUp commits the drag, selects what the band caught, toggles a
 * shift-clicked note or moves the play position. commitDrag restores each note from the snapshot
 * and replays the change as actions, with selectedNotes[i] paired to dragSnapshot[i].
 */
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/notelayer/NoteLayerActions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
/** The shortest note a gesture leaves without a grid to measure by, seconds. */
constexpr float leastUngriddedLength = 0.05f;

/** A drawn note's reference end while its drag runs: a hair after its start. */
constexpr float drawnNoteReferenceLength = 0.001f;

/** Pointer travel, in pixels, before a press becomes a drag or a rubber band. */
constexpr int dragThreshold = 3;

// Pointer travel rounded to whole pixels: a move of 2.6 pixels rounds to 3 and already meets
// dragThreshold.
int roundedDistance (juce::Point<float> a, juce::Point<float> b)
{
    return juce::roundToInt (a.getDistanceFrom (b));
}

// One undo name per finished drag, with a plural "s" when more than one note was selected, e.g.
// "Move Notes"; none gives an empty name.
juce::String transactionName (NoteLayer::DragMode mode, size_t numNotes)
{
    juce::String name;

    switch (mode)
    {
        case NoteLayer::DragMode::addNote:        name = "Add Note"; break;
        case NoteLayer::DragMode::moveNotes:      name = "Move Note"; break;
        case NoteLayer::DragMode::adjustStart:    name = "Adjust Note Start"; break;
        case NoteLayer::DragMode::adjustEnd:      name = "Adjust Note End"; break;
        case NoteLayer::DragMode::adjustVelocity: name = "Adjust Note Volume"; break;
        case NoteLayer::DragMode::none:           return {};
    }

    return numNotes > 1 ? name + "s" : name;
}
} // namespace

//==============================================================================
int NoteLayer::getSnapMode() const
{
    // Without a song model there is no snapping.
    if (snapper == nullptr)
        return 0;

    const auto mode = snapper->getSnapMode();
    // Snap modes 1 and 6 are answered as 9; every other mode passes through.
    return mode == 1 || mode == 6 ? 9 : mode;
}

bool NoteLayer::isSnapping (const juce::MouseEvent& event) const
{
    // Shift held during the event turns snapping off for it alone.
    return getSnapMode() != 0 && ! event.mods.isShiftDown();
}

float NoteLayer::leastLengthAt (float songTime, int mode) const
{
    // Without a grid length the song model would answer a whole bar.
    const auto grid = snapper != nullptr ? snapper->snapGridLength : std::nullopt;
    // A grid counts only when present, finite and positive; otherwise the least length is
    // leastUngriddedLength.
    const auto hasGrid = grid.has_value() && std::isfinite (*grid) && *grid > 0.0;

    if (mode == 0 || ! hasGrid)
        return leastUngriddedLength;

    // Asked at the song time given, since the grid length comes from the song model per position.
    return snapper->getGridLengthAt (songTime, mode);
}

NoteLayer::DragMode NoteLayer::getDragMode (const NoteEvent* note, const juce::MouseEvent& event) const
{
    // Empty space: alt without ctrl draws a new note; anything else starts no note gesture, and
    // mouseDrag may turn it into a rubber band.
    if (note == nullptr)
        return event.mods.isAltDown() && ! event.mods.isCtrlDown() ? DragMode::addNote : DragMode::none;

    // Velocity edit mode overrides the edge zones, so every part of a note adjusts its velocity.
    if (editor->isVelocityEditMode())
        return DragMode::adjustVelocity;

    const auto startX = (float) editor->timeToX (timeOffset + note->startTime);
    const auto endX = (float) editor->timeToX (timeOffset + note->endTime);
    const auto third = (endX - startX) / 3.0f;
    // Edge width is a third of the note's pixel width, truncated, capped at 10 and 0 below one
    // pixel. E.g. a 24-pixel note gets 8-pixel edges, a 60-pixel note 10, a 2-pixel note 0.
    const auto edge = third < 1.0f ? 0.0f : third >= 10.0f ? 10.0f : (float) (int) third;
    const auto x = event.position.x;

    if (x < startX + edge)
        return DragMode::adjustStart;

    if (x > endX - edge)
        return DragMode::adjustEnd;

    return DragMode::moveNotes;
}

void NoteLayer::updateMouseCursor (const juce::MouseEvent& event)
{
    if (editor == nullptr)
        return;

    // The same decision a press would make, so the cursor shows the coming drag mode; moving keeps
    // the normal cursor.
    switch (getDragMode (getNoteAt (event.getPosition()), event))
    {
        case DragMode::addNote:        editor->setMouseCursor (addNoteCursor); break;
        case DragMode::adjustStart:
        case DragMode::adjustEnd:      editor->setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case DragMode::adjustVelocity: editor->setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case DragMode::moveNotes:
        case DragMode::none:           editor->setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void NoteLayer::refreshSelection()
{
    // An undo through the view's own command can take selected notes out of the list or
    // move them, which leaves the selection out of its order.
    if (notes == nullptr || dragging)
        return;

    // A pointer counts only when the slot found holds this exact event.
    const auto listed = [this] (const NoteEvent* note)
    {
        const auto index = notes->indexOf (note);
        return index >= 0 && notes->byStart[(size_t) index].get() == note;
    };

    // Drops selected notes no longer in the list, then restores start order.
    selectedNotes.erase (std::remove_if (selectedNotes.begin(), selectedNotes.end(), [&] (const NoteEvent* n) { return ! listed (n); }),
                         selectedNotes.end());
    sortSelection();
}

//==============================================================================
bool NoteLayer::mouseDown (const juce::MouseEvent& event)
{
    if (editor == nullptr)
        return false;

    refreshSelection();

    // A drag whose release never came leaves no live edit outside the history.
    cancelGesture();

    // Each press opens its own transaction, so all actions of this gesture's release undo
    // together.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    dragging = false;
    gestureCancelled = false;
    rubberBand.reset();
    anchorIndex = -1;
    mouseDownPosition = event.position;
    // Kept because mouseUp decides on shift as it was at the press, not at the release.
    pressModifiers = event.mods.getRawFlags();
    const auto shift = event.mods.isShiftDown();

    // Right click without alt or ctrl: an unselected note replaces the selection unless shift is
    // held, then the context menu opens.
    if (event.mods.isRightButtonDown() && ! event.mods.isAltDown() && ! event.mods.isCtrlDown())
    {
        pressedNote = getNoteAt (event.getPosition());

        if (pressedNote != nullptr && ! shift && ! isSelected (pressedNote))
            clearSelection();

        selectNote (pressedNote, true);
        showContextMenu();
        return true;
    }

    // Left-button edits need an editable layer with a note list; otherwise the press is reported
    // unused.
    if (! editable || ! event.mods.isLeftButtonDown() || notes == nullptr)
        return false;

    const auto mode = getSnapMode();
    pressedNote = getNoteAt (event.getPosition());
    dragMode = getDragMode (pressedNote, event);
    pressedWasSelected = isSelected (pressedNote);
    // The least length is measured at the pressed note's song start; on empty space the ungridded
    // minimum is used.
    minimumLength = pressedNote != nullptr ? leastLengthAt (timeOffset + pressedNote->startTime, mode) : leastUngriddedLength;

    // A plain press on an unselected note or on empty space starts a fresh selection; a press on a
    // selected note keeps the group so it drags together.
    if (! shift && ! pressedWasSelected)
        clearSelection();

    // Shift draws the new note unsnapped.
    if (dragMode == DragMode::addNote)
        addNoteAt (event.position, ! shift);

    if (pressedNote != nullptr && ! shift)
        selectNote (pressedNote, true);

    // Empty-space presses end here; a drag may still turn them into a rubber band.
    if (pressedNote == nullptr)
        return true;

    // Plays the pitch under the pointer when drawing or moving.
    if (dragMode == DragMode::addNote || dragMode == DragMode::moveNotes)
        editor->previewNote (editor->getNoteNumberAt (event.getPosition()));

    return true;
}

void NoteLayer::startDrag()
{
    dragSnapshot.clear();
    lastPitchDifference = 0;

    if (dragMode == DragMode::addNote)
    {
        // A drawn note is measured from a reference end a hair after its start, so its end follows
        // the pointer from the start rather than from its added length. The as-added end is kept
        // for commitDrag.
        if (! selectedNotes.empty())
        {
            auto reference = *selectedNotes.front();
            addedNoteEnd = reference.endTime;
            reference.endTime = reference.startTime + drawnNoteReferenceLength;
            dragSnapshot.push_back (std::move (reference));
        }
    }
    else
    {
        for (const auto* note : selectedNotes)
            dragSnapshot.push_back (*note);
    }

    // The anchor is the pressed note's place in the selection; -1 leaves dragUpdate doing nothing.
    const auto anchor = std::find (selectedNotes.begin(), selectedNotes.end(), pressedNote);
    anchorIndex = anchor != selectedNotes.end() ? (int) (anchor - selectedNotes.begin()) : -1;
}

bool NoteLayer::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || editor == nullptr)
        return false;

    // After Escape the rest of the drag is swallowed.
    if (gestureCancelled)
        return true;

    // On a note, nothing moves until dragThreshold pixels of travel; the snapshot is then taken
    // once.
    if (! rubberBand.has_value() && pressedNote != nullptr)
    {
        if (! dragging)
        {
            const auto distance = roundedDistance (event.position, mouseDownPosition);
            dragging = distance >= dragThreshold;

            if (! dragging)
                return true;

            startDrag();
        }

        dragUpdate (event);
        return true;
    }

    // A press that drew a note never becomes a rubber band.
    if (dragging || dragMode == DragMode::addNote)
        return true;

    if (! rubberBand.has_value())
    {
        // Alt or ctrl blocks a new band; once started, it follows every later drag event.
        const auto mayStart = ! event.mods.isAltDown() && ! event.mods.isCtrlDown()
                              && roundedDistance (event.position, mouseDownPosition) >= dragThreshold;

        if (! mayStart)
            return true;
    }

    updateRubberBand (event);
    return true;
}

void NoteLayer::updateRubberBand (const juce::MouseEvent& event)
{
    const auto corner = mouseDownPosition.roundToInt();
    // Built from two corners, so dragging up or left gives a proper rectangle too.
    setRubberBand (juce::Rectangle<int> (corner, event.getPosition()));
}

void NoteLayer::moveLive (NoteEvent& note, float start, float end, int pitch)
{
    // Unchanged keys skip the refile.
    if (note.startTime == start && note.endTime == end && note.pitch == pitch)
        return;

    // Start, end and pitch are the list's keys: out of both orders, changed, filed again.
    auto owned = notes->remove (&note);

    // A note the list no longer holds is left alone.
    if (owned == nullptr)
        return;

    owned->startTime = start;
    owned->endTime = end;
    owned->pitch = pitch;
    notes->insert (std::move (owned));
}

void NoteLayer::dragUpdate (const juce::MouseEvent& event)
{
    // A shift-press on an unselected note leaves nothing to anchor the drag: it changes nothing.
    if (selectedNotes.empty() || anchorIndex < 0 || anchorIndex >= (int) dragSnapshot.size() || notes == nullptr)
        return;

    const auto downPixel = mouseDownPosition.roundToInt();
    // dt is the time between the pointer now and the rounded press pixel.
    const auto dt = (float) editor->xToTime (event.position.x) - (float) editor->xToTime (downPixel.x);
    const auto snapping = isSnapping (event);
    const auto mode = getSnapMode();
    const auto snapped = [&] (float t) { return snapping ? snapper->snap (t, mode) : t; };

    // Off the note axis the pointer keeps the last pitch it pointed at.
    const auto pitchNow = editor->getNoteNumberAt (event.getPosition());
    const auto pitchAtPress = editor->getNoteNumberAt (downPixel);

    // When either reading is -99 the previous difference stays.
    if (pitchNow != -99 && pitchAtPress != -99)
        lastPitchDifference = pitchNow - pitchAtPress;

    // Snapping is applied to the anchor only; every note shifts by the same delta u - t, keeping
    // the group's spacing. E.g. anchor at 1.03 s, dt 0.5, snap giving 1.5: each start moves by
    // 0.47.
    const auto& anchor = dragSnapshot[(size_t) anchorIndex];
    const auto t = anchor.startTime + timeOffset;
    const auto u = snapped (t + dt);
    const auto count = std::min (selectedNotes.size(), dragSnapshot.size());

    switch (dragMode)
    {
        case DragMode::addNote:
        case DragMode::adjustEnd:
        {
            const auto v = anchor.endTime + timeOffset;
            const auto w = snapped (v + dt);
            // Snapped ends keep at least the grid length found at the press; unsnapped ones
            // leastUngriddedLength.
            const auto least = snapping ? minimumLength : leastUngriddedLength;

            for (size_t i = 0; i < count; ++i)
            {
                auto& note = *selectedNotes[i];
                const auto candidate = dragSnapshot[i].endTime + (w - v);
                // An end that would leave the note shorter than least is clamped to start + least.
                const auto end = candidate - note.startTime >= least ? candidate : note.startTime + least;
                moveLive (note, note.startTime, end, note.pitch);
            }
            break;
        }

        case DragMode::moveNotes:
        {
            for (size_t i = 0; i < count; ++i)
            {
                auto& note = *selectedNotes[i];
                // Pitch is clamped to the note rows; the note keeps its current length.
                const auto pitch = juce::jlimit (NoteRows::lowestPitch, NoteRows::highestPitch,
                                                 dragSnapshot[i].pitch + lastPitchDifference);
                const auto start = dragSnapshot[i].startTime + (u - t);
                moveLive (note, start, start + (note.endTime - note.startTime), pitch);
            }

            // Plays the pressed note's new pitch.
            editor->previewNote (pressedNote->pitch);
            break;
        }

        case DragMode::adjustStart:
        {
            for (size_t i = 0; i < count; ++i)
            {
                auto& note = *selectedNotes[i];
                auto start = dragSnapshot[i].startTime + (u - t);

                // The start may not come closer than leastUngriddedLength to the fixed end.
                if (note.endTime - start < leastUngriddedLength)
                    start = note.endTime - leastUngriddedLength;

                moveLive (note, start, note.endTime, note.pitch);
            }
            break;
        }

        case DragMode::adjustVelocity:
        {
            // Dragging up by range pixels adds 1.0. Range is 45% of the editor height, capped at
            // 250: a 400-pixel editor gives 180, so 90 pixels up adds 0.5.
            const auto range = std::min (0.45f * (float) editor->getHeight(), 250.0f);
            const auto change = range > 0.0f ? ((float) downPixel.y - event.position.y) / range : 0.0f;

            for (size_t i = 0; i < count; ++i)
                selectedNotes[i]->storeVelocity (juce::jlimit (0.0f, 1.0f, dragSnapshot[i].velocity + change));
            break;
        }

        case DragMode::none:
            break;
    }

    repaintEditor();
}

void NoteLayer::commitDrag (bool cancel)
{
    // Names the transaction mouseDown opened.
    if (! cancel)
        nameTransaction (transactionName (dragMode, selectedNotes.size()));

    const auto count = std::min (selectedNotes.size(), dragSnapshot.size());

    for (size_t i = 0; i < count; ++i)
    {
        auto* note = selectedNotes[i];
        auto original = dragSnapshot[i];

        // The drag measured a drawn note from a hair after its start; it goes back to its
        // as-added end, so the add action undoes it where it filed it.
        if (dragMode == DragMode::addNote)
            original.endTime = addedNoteEnd;

        // The pre-drag velocity goes back first, so the action swaps in the dragged value and
        // stores the right old one for undo.
        if (dragMode == DragMode::adjustVelocity)
        {
            const auto dragged = note->loadVelocity();

            if (dragged == original.velocity)
                continue;

            note->storeVelocity (original.velocity);

            if (! cancel)
                performAction (new ChangeNoteEventParam (notes, note, ChangeNoteEventParam::velocityParameter, dragged));

            continue;
        }

        const auto start = note->startTime, end = note->endTime;
        const auto pitch = note->pitch;

        // Notes left where they started add no action.
        if (start == original.startTime && end == original.endTime && pitch == original.pitch)
            continue;

        // Back to the snapshot first, so the move action refiles it at the dragged keys; on cancel
        // it just stays restored.
        moveLive (*note, original.startTime, original.endTime, original.pitch);

        if (! cancel)
            performAction (new MoveNoteEventAction (notes, note, start, end, (float) pitch));
    }

    // The live refiles may have left the selection out of start order.
    sortSelection();
    repaintEditor();
}

void NoteLayer::cancelGesture()
{
    // A rubber band is dropped without selecting anything.
    if (rubberBand.has_value())
    {
        setRubberBand (std::nullopt);
        gestureCancelled = true;

        if (editor != nullptr)
            editor->setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    else if (dragging && pressedNote != nullptr && ! gestureCancelled)
    {
        // Restores the snapshot without recording actions.
        commitDrag (true);
        gestureCancelled = true;
    }
}

bool NoteLayer::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return false;

    // Shift as it was at the press.
    const auto shiftAtPress = (pressModifiers & juce::ModifierKeys::shiftModifier) != 0;

    // A cancelled gesture only ends: no commit, no selection, no play-position request.
    if (! gestureCancelled)
    {
        if (rubberBand.has_value())
        {
            updateRubberBand (event);
            const auto caught = getNotesInRectangle (*rubberBand);

            // Without shift the band replaces the selection; with shift it adds to it.
            if (! shiftAtPress)
                selectedNotes.clear();

            selectNotes (caught);
            setRubberBand (std::nullopt);
        }
        else if (dragging)
        {
            if (pressedNote != nullptr)
                commitDrag (false);
        }
        else if (pressedNote != nullptr)
        {
            // A shift-click without a drag toggles the pressed note.
            if (shiftAtPress)
            {
                if (pressedWasSelected)
                    deselectNote (pressedNote, true);
                else
                    selectNote (pressedNote, true);
            }
        }
        else if (editor != nullptr)
        {
            // A click on empty space moves the play position to the press's x.
            editor->getPlayHeadState().setPlayPosition (editor->xToTime (juce::roundToInt (mouseDownPosition.x)));
        }
    }

    // Gesture state is reset whether or not the gesture was cancelled.
    dragSnapshot.clear();
    dragging = false;
    gestureCancelled = false;
    pressedNote = nullptr;
    dragMode = DragMode::none;
    // The release is where a recorded edit flags the track.
    markNotesEdited();
    return true;
}

bool NoteLayer::keyPressed (const juce::KeyPress& press)
{
    refreshSelection();

    if (press == juce::KeyPress::escapeKey)
    {
        cancelGesture();
        return false;
    }

    // No key edits while a drag holds live changes.
    if (dragging)
        return false;

    const auto mods = press.getModifiers();
    const auto code = press.getKeyCode();

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        deleteSelected();
        return true;
    }

    // Extends leftward from the first selected note or rightward from the last, which relies on
    // the selection's start order.
    if (mods.isShiftDown() && mods.isCtrlDown()
        && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        if (! selectedNotes.empty())
        {
            if (code == juce::KeyPress::leftKey)
                selectPreviousNote (selectedNotes.front(), true);
            else
                selectNextNote (selectedNotes.back(), true);
        }

        return true;
    }

    return false;
}

void NoteLayer::markNotesEdited()
{
    // The stamp is taken on every call, whether or not an edit was recorded.
    if (notes != nullptr)
        seenChangeStamp = notes->getChangeStamp();

    // Only an edit that went into the history counts: a drag back to its start does not.
    if (! std::exchange (editRecorded, false) || editor == nullptr)
        return;

    // The flag goes to the pitch model group keyed like the active layer; an index below 0 means
    // no such group and nothing is set.
    if (const auto* active = editor->getActiveLayer())
    {
        auto trackName = active->key;
        auto& pitchModel = editor->getPitchModel();

        if (const auto index = pitchModel.findGroupIndex (trackName); index >= 0)
            pitchModel.setNotesEdited (index, true);
    }
}
