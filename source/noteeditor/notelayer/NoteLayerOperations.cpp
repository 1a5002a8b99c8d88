/*
 * NoteLayer's editing commands live here: adding, pasting, deleting, quantising, splitting and
 * joining notes, removing overlaps, undo and redo, the context menu and command routing. Editing
 * operations first call beginOperation, which cancels any gesture, refreshes the selection and
 * opens a fresh undo transaction. They then change notes only through performAction, by way of
 * performAdd, removeNote or a MoveNoteEventAction. Afterwards they name the transaction with
 * nameTransaction, and getCommandInfo shows that name in the Undo and Redo descriptions. Stored
 * note times are relative to timeOffset, so song times from the editor and snapper have it
 * subtracted before they are stored.
 */
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "noteeditor/notelayer/NoteLayerActions.h"
#include "ui/commands/CommandIDs.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace
{
/** The gap left between a note that is cut short and the note that follows it, seconds. */
constexpr float noteGap = 0.00001f;

// Appends "s" only when more than one note is involved, so zero notes, as in an empty paste, still
// gives the singular name.
juce::String plural (const juce::String& name, size_t numNotes)
{
    return numNotes > 1 ? name + "s" : name;
}
} // namespace

//==============================================================================
bool NoteLayer::performAction (juce::UndoableAction* action)
{
    bool done;

    // A JUCE UndoManager takes ownership of the action and keeps it for undo; without one, the
    // action runs once and the unique_ptr deletes it here, so it cannot be undone.
    if (undoManager != nullptr)
    {
        done = undoManager->perform (action);
    }
    else
    {
        const std::unique_ptr<juce::UndoableAction> owned (action);
        done = owned->perform();
    }

    // editRecorded is sticky: once any action succeeds it stays true, and a later failed action
    // never clears it.
    editRecorded = editRecorded || done;
    return done;
}

NoteEvent* NoteLayer::performAdd (const NoteEvent& note)
{
    // The event pointer is read before performAction because afterwards the action may already be
    // deleted, by the unique_ptr when there is no undo manager or by the undo manager when it
    // fails.
    auto* action = new AddNoteEventAction (notes, note);
    auto* event = action->getEvent();
    // Callers get nullptr when the add fails, never a pointer to an event that was not added.
    return performAction (action) ? event : nullptr;
}

void NoteLayer::beginOperation()
{
    // Cancels any gesture and refreshes the selection before anything changes; the new transaction
    // groups every action up to the next beginNewTransaction into one undo step.
    cancelGesture();
    refreshSelection();

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
}

void NoteLayer::nameTransaction (const juce::String& name)
{
    if (undoManager != nullptr)
        undoManager->setCurrentTransactionName (name);
}

void NoteLayer::sortSelection()
{
    // stable_sort keeps notes that compare equal in their current relative order.
    std::stable_sort (selectedNotes.begin(), selectedNotes.end(), SelectedNotes::compare);
}

int NoteLayer::addNote (const NoteEvent& note)
{
    // Returns the new note's index in notes, or -1 when there is no note list or the add fails.
    if (notes == nullptr)
        return -1;

    const auto* added = performAdd (note);
    return added != nullptr ? notes->indexOf (added) : -1;
}

void NoteLayer::removeNote (NoteEvent* note)
{
    if (notes != nullptr && note != nullptr)
        performAction (new RemoveNoteEventAction (notes, note));
}

void NoteLayer::addNoteAt (juce::Point<float> position, bool snap)
{
    if (notes == nullptr || editor == nullptr)
        return;

    beginOperation();
    const auto pitch = editor->getNoteNumberAt (position.roundToInt());

    // When getNoteNumberAt returns -99, the method stops without adding a note.
    if (pitch == -99)
        return;

    const auto mode = getSnapMode();
    auto t = (float) editor->xToTime (position.x);

    // Snapping needs both the snap flag and a non-zero mode, but any non-zero mode refreshes
    // minimumLength from leastLengthAt even when snap is false; with mode 0 the previous
    // minimumLength is kept.
    if (snap && mode != 0)
        t = snapper->snap (t, mode);

    if (mode != 0)
        minimumLength = leastLengthAt (t, mode);

    NoteEvent note;
    // The stored start is relative to timeOffset, and the end falls noteGap short of a full
    // minimumLength; for example t = 2.0, timeOffset = 0.5 and minimumLength = 0.25 give start 1.5
    // and end 1.74999.
    note.startTime = t - timeOffset;
    note.endTime = note.startTime + minimumLength - noteGap;
    note.pitch = pitch;
    note.velocity = newNoteVelocity;

    auto* added = performAdd (note);

    if (added == nullptr)
        return;

    // The new note becomes the pressed note and the only selected one, with pressedWasSelected
    // false because it was not selected before the press.
    pressedNote = added;
    clearSelection();
    selectNote (added, true);
    pressedWasSelected = false;
    nameTransaction ("Add Note");
}

//==============================================================================
bool NoteLayer::hasClipboardNotes() const
{
    // getCommandInfo enables Paste from this, so Paste is off both without a clipboard owner and
    // with an empty clipboard.
    return clipboardOwner != nullptr && ! clipboardOwner->getNoteClipboard().empty();
}

void NoteLayer::copySelected()
{
    // No notes change, but beginOperation still cancels any gesture and refreshes the selection
    // before the selection is copied.
    beginOperation();

    if (clipboardOwner != nullptr)
        clipboardOwner->setNoteClipboard (selectedNotes);
}

void NoteLayer::cutSelected()
{
    // Copying must come first, because deleteSelected empties the selection that copySelected
    // reads.
    copySelected();
    deleteSelected();
}

void NoteLayer::pasteNotes (float songTime)
{
    if (notes == nullptr || clipboardOwner == nullptr)
        return;

    beginOperation();
    clearSelection();

    // Held by value, so the loop walks its own copy whatever the owner does with its clipboard
    // meanwhile.
    const auto clipboard = clipboardOwner->getNoteClipboard();
    nameTransaction (plural ("Paste Note", clipboard.size()));

    if (! clipboard.empty())
    {
        const auto earliest = std::min_element (clipboard.begin(), clipboard.end(),
                                                [] (const NoteEvent& a, const NoteEvent& b) { return a.startTime < b.startTime; })
                                  ->startTime;
        // One shift moves the whole group so its earliest start lands at the paste time, and the
        // spacing between notes is kept; for example, starts 3.0 and 3.5 pasted at songTime 10
        // with timeOffset 2 give shift 5 and stored starts 8.0 and 8.5.
        const auto shift = songTime - timeOffset - earliest;

        for (auto note : clipboard)
        {
            note.startTime += shift;
            note.endTime += shift;
            // Each pasted note is selected, so afterwards the selection is exactly the pasted
            // notes.
            selectNote (performAdd (note), false);
        }
    }

    // What the user does next is a transaction of its own.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    repaintEditor();
    markNotesEdited();
}

void NoteLayer::deleteSelected()
{
    if (selectedNotes.empty() || notes == nullptr)
        return;

    beginOperation();
    nameTransaction (plural ("Delete Note", selectedNotes.size()));
    // The pointers are copied and the selection emptied before any note is removed, so the
    // selection never holds a note that has been removed.
    const std::vector<NoteEvent*> doomed (selectedNotes.begin(), selectedNotes.end());
    selectedNotes.clear();

    for (auto* note : doomed)
        removeNote (note);

    repaintEditor();
    markNotesEdited();
}

void NoteLayer::selectAll()
{
    beginOperation();

    if (notes == nullptr)
        return;

    for (const auto& note : notes->byStart)
        selectNote (note.get(), false);

    repaintEditor();
}

//==============================================================================
void NoteLayer::quantizeNotes (bool starts, bool durations)
{
    if (selectedNotes.empty() || notes == nullptr || snapper == nullptr)
        return;

    beginOperation();
    nameTransaction (plural ("Quantize Note", selectedNotes.size()));

    // Quantising always snaps, whatever the gestures do.
    auto mode = snapper->getSnapMode();

    // Modes 0, 1 and 6 from the snapper are replaced by 9; every other mode is used as reported.
    if (mode == 0 || mode == 1 || mode == 6)
        mode = 9;

    // Works on a copy of the selection pointers, and sortSelection runs at the end because the
    // moves change start times.
    const std::vector<NoteEvent*> toQuantise (selectedNotes.begin(), selectedNotes.end());

    for (auto* note : toQuantise)
    {
        const auto start = note->startTime, end = note->endTime;
        // Snapping is done in song time (start + timeOffset), and the results go back to stored
        // time by subtracting timeOffset.
        const auto d = snapper->snap (start + timeOffset, mode);
        const auto e = starts ? d : start + timeOffset;
        // Without durations the old length is kept (f is e plus end − start), and 0.05 is the
        // shortest length allowed.
        auto f = e + (end - start);
        auto least = 0.05f;

        // Example with starts false, start 1.03, d 1.0 and end 1.5: the end is snapped from 1.47
        // and shifted back by 0.03 less noteGap, so a snap to 1.5 gives 1.52999.
        if (durations)
        {
            // The end goes on the grid as if the start had, then moves with the start.
            f = snapper->snap (f - (e - d), 6) + (e - d) - noteGap;
            least = leastLengthAt (e, mode);
        }

        // A note shorter than least is lengthened to e + least − noteGap rather than shrunk or
        // removed.
        const auto newEnd = (f - e >= least ? f : e + least - noteGap) - timeOffset;
        const auto newStart = e - timeOffset;

        // Notes already on the grid create no action, so they add nothing to the undo step.
        if (newStart != start || newEnd != end)
            performAction (new MoveNoteEventAction (notes, note, newStart, newEnd, (float) note->pitch));
    }

    sortSelection();
    repaintEditor();
    markNotesEdited();
}

void NoteLayer::splitNote()
{
    if (selectedNotes.empty() || notes == nullptr || editor == nullptr)
        return;

    beginOperation();
    // Only the first selected note can be split, at the last mouse-down position, and only when
    // that position lies on the note's own pitch.
    auto* note = selectedNotes.front();
    const auto pitch = editor->getNoteNumberAt (mouseDownPosition.roundToInt());
    const auto t = (float) editor->xToTime (mouseDownPosition.x) - timeOffset;

    // Both halves must keep some length: the first ends a hair before the split.
    if (pitch == note->pitch && t - noteGap > note->startTime && t < note->endTime)
    {
        // Both halves copy every field of the note; only the first half's end and the second
        // half's start differ.
        auto first = *note, second = *note;
        first.endTime = t - noteGap;
        second.startTime = t;

        // The selection is cleared before the note is removed, so it never points at the removed
        // note, and the two halves are left unselected.
        clearSelection();
        removeNote (note);
        performAdd (first);
        performAdd (second);
        nameTransaction ("Split Note");
    }

    markNotesEdited();
}

void NoteLayer::joinNotes()
{
    if (selectedNotes.empty() || notes == nullptr)
        return;

    beginOperation();
    const std::vector<NoteEvent*> selection (selectedNotes.begin(), selectedNotes.end());

    // The first selected note joins only a group that another selected note opens.
    std::set<int> pitches;

    // Starting at index 1 skips the first note's pitch, so with pitches [60, 62] the 60 is not
    // joined, while [60, 62, 60] joins both 60s.
    for (size_t i = 1; i < selection.size(); ++i)
        pitches.insert (selection[i]->pitch);

    for (const auto pitch : pitches)
    {
        std::vector<NoteEvent*> group;
        std::copy_if (selection.begin(), selection.end(), std::back_inserter (group),
                      [pitch] (const NoteEvent* n) { return n->pitch == pitch; });

        // The merged note copies the group's first note in selection order, keeping its start and
        // other fields, and takes the latest end in the group; a group of one note is removed and
        // added back unchanged.
        auto merged = *group.front();

        for (const auto* note : group)
            merged.endTime = std::max (merged.endTime, note->endTime);

        for (auto* note : group)
        {
            // Each note is deselected before removal, so no selected pointer outlives its note.
            deselectNote (note, false);
            removeNote (note);
        }

        performAdd (merged);
    }

    repaintEditor();
    nameTransaction ("Join Notes");
    markNotesEdited();
}

void NoteLayer::removeOverlaps (const std::vector<std::vector<NoteEvent*>>& runs)
{
    // Each note is compared once with its successor; only the earlier note of a pair
    // changes, so the starts compared with are those the notes had at the beginning.
    for (const auto& run : runs)
    {
        for (size_t i = 0; i + 1 < run.size(); ++i)
        {
            auto* a = run[i];
            const auto* b = run[i + 1];

            // Only a strict overlap counts: a note that ends exactly where its successor starts is
            // left as it is.
            if (! (b->startTime < a->endTime))
                continue;

            // Example: a at 1.0–2.0 followed by b at 1.5 is cut to end at 1.49999; if b starts at
            // or before a's start, nothing of a would remain, so a is removed instead.
            const auto cut = b->startTime - noteGap;

            if (cut - a->startTime > 0.0f)
            {
                performAction (new MoveNoteEventAction (notes, a, a->startTime, cut, (float) a->pitch));
            }
            else
            {
                deselectNote (a, false);
                removeNote (a);
            }
        }
    }
}

void NoteLayer::removeOverlapPerRow()
{
    if (selectedNotes.empty() || notes == nullptr)
        return;

    beginOperation();
    // std::map orders the rows by pitch, and each row keeps the selection's order, so a note is
    // compared only with the next selected note of the same pitch.
    std::map<int, std::vector<NoteEvent*>> rows;

    for (auto* note : selectedNotes)
        rows[note->pitch].push_back (note);

    std::vector<std::vector<NoteEvent*>> runs;

    for (auto& [pitch, row] : rows)
        runs.push_back (std::move (row));

    removeOverlaps (runs);
    sortSelection();
    repaintEditor();
    nameTransaction ("Remove Note Overlap (per row)");
    markNotesEdited();
}

void NoteLayer::removeOverlapMonophonic()
{
    if (selectedNotes.empty() || notes == nullptr)
        return;

    beginOperation();
    // A single run over the whole selection compares each note with the next selected note of any
    // pitch; unlike the per-row version, the selection is cleared afterwards.
    removeOverlaps ({ std::vector<NoteEvent*> (selectedNotes.begin(), selectedNotes.end()) });
    repaintEditor();
    nameTransaction ("Remove Note Overlap (make monophonic)");
    clearSelection();
    markNotesEdited();
}

bool NoteLayer::undoRedo (bool undo)
{
    if (undoManager == nullptr)
        return false;

    beginOperation();
    // The selection is cleared first, because undo or redo may remove notes that it points to.
    clearSelection();

    // Returns false when there is nothing to undo or redo; only a successful step repaints.
    if (! (undo ? undoManager->undo() : undoManager->redo()))
        return false;

    repaintEditor();
    return true;
}

//==============================================================================
void NoteLayer::showContextMenu()
{
    // Without a display the framework cannot place a menu; hidden editors get none either.
    if (editor == nullptr || ! editor->isShowing()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    auto& commands = editor->getCommandManager();
    juce::PopupMenu menu;

    // Editing commands appear only for an editable layer, while the zoom item below is always
    // added.
    if (editable)
    {
        menu.addCommandItem (&commands, CommandIDs::toggleVelocityEditingCommand);
        menu.addSeparator();

        for (const auto id : { juce::StandardApplicationCommandIDs::copy, juce::StandardApplicationCommandIDs::paste,
                               juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::del,
                               juce::StandardApplicationCommandIDs::selectAll })
            menu.addCommandItem (&commands, id);

        menu.addSeparator();
        menu.addCommandItem (&commands, juce::StandardApplicationCommandIDs::undo);
        menu.addCommandItem (&commands, juce::StandardApplicationCommandIDs::redo);
        menu.addSeparator();

        for (const auto id : { CommandIDs::addNoteCommand, CommandIDs::quantizeNoteStartsCommand,
                               CommandIDs::quantizeNoteDurationsCommand, CommandIDs::quantizeNotesCommand })
            menu.addCommandItem (&commands, id);

        menu.addSeparator();

        for (const auto id : { CommandIDs::joinNotesCommand, CommandIDs::splitNoteCommand,
                               CommandIDs::removeOverlapMonophonicCommand, CommandIDs::removeOverlapPerRowCommand })
            menu.addCommandItem (&commands, id);
    }

    menu.addSeparator();
    // The callback below handles restorePreviousZoomItem, not the command manager, and the item is
    // enabled only while the editor has zoom history.
    menu.addItem (restorePreviousZoomItem, "Restore previous Zoom", ! editor->getZoomHistory().empty());

    // The editor's menu closes with it; the answer still comes later, so it reaches the
    // editor only while the editor exists, and never this layer, which may be gone by then.
    editor->showContextMenu (std::move (menu), [safeEditor = juce::Component::SafePointer<NoteEditor> (editor)] (int result)
    {
        if (result == restorePreviousZoomItem && safeEditor != nullptr)
            safeEditor->restorePreviousZoom();
    });
}

//==============================================================================
void NoteLayer::getAllCommands (juce::Array<juce::CommandID>& commands) const
{
    // Lists the seven standard commands that getCommandInfo describes and perform carries out.
    commands.addArray ({ juce::StandardApplicationCommandIDs::undo, juce::StandardApplicationCommandIDs::redo,
                         juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::copy,
                         juce::StandardApplicationCommandIDs::paste, juce::StandardApplicationCommandIDs::del,
                         juce::StandardApplicationCommandIDs::selectAll });
}

void NoteLayer::getCommandInfo (juce::CommandID command, juce::ApplicationCommandInfo& result) const
{
    const auto commandKey = juce::ModifierKeys::commandModifier;
    // Every command goes into the "Editing" category with no flags; the name is translated, but
    // the description is used as given.
    const auto set = [&result] (const char* name, juce::String description, bool active)
    {
        result.setInfo (juce::translate (name), description, "Editing", 0);
        result.setActive (active);
    };

    switch (command)
    {
        case juce::StandardApplicationCommandIDs::del:
            set ("Delete", {}, hasSelection());
            result.addDefaultKeypress (juce::KeyPress::deleteKey, 0);
            break;
        case juce::StandardApplicationCommandIDs::cut:
            set ("Cut", {}, hasSelection());
            result.addDefaultKeypress ('x', commandKey);
            break;
        case juce::StandardApplicationCommandIDs::copy:
            set ("Copy", {}, hasSelection());
            result.addDefaultKeypress ('c', commandKey);
            break;
        case juce::StandardApplicationCommandIDs::paste:
            set ("Paste", {}, hasClipboardNotes());
            result.addDefaultKeypress ('v', commandKey);
            break;
        case juce::StandardApplicationCommandIDs::selectAll:
            set ("Select All", {}, notes != nullptr && ! notes->byStart.empty());
            result.addDefaultKeypress ('a', commandKey);
            break;
        case juce::StandardApplicationCommandIDs::undo:
            // The description carries the name set by nameTransaction, for example "Undo Delete
            // Notes".
            set ("Undo", undoManager != nullptr ? "Undo " + undoManager->getUndoDescription() : juce::String(),
                 undoManager != nullptr && undoManager->canUndo());
            result.addDefaultKeypress ('z', commandKey);
            break;
        case juce::StandardApplicationCommandIDs::redo:
            set ("Redo", undoManager != nullptr ? "Redo " + undoManager->getRedoDescription() : juce::String(),
                 undoManager != nullptr && undoManager->canRedo());
            // Redo uses the same z key as undo, with Shift added to the command modifier.
            result.addDefaultKeypress ('z', commandKey | juce::ModifierKeys::shiftModifier);
            break;
        default:
            break;
    }
}

bool NoteLayer::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    switch (info.commandID)
    {
        case juce::StandardApplicationCommandIDs::del:       deleteSelected(); return true;
        case juce::StandardApplicationCommandIDs::cut:       cutSelected(); return true;
        case juce::StandardApplicationCommandIDs::copy:      copySelected(); return true;
        case juce::StandardApplicationCommandIDs::selectAll: selectAll(); return true;
        case juce::StandardApplicationCommandIDs::undo:      undoRedo (true); return true;
        case juce::StandardApplicationCommandIDs::redo:      undoRedo (false); return true;
        // Paste lands at the play-head position; the command counts as handled even without an
        // editor, in which case nothing is pasted.
        case juce::StandardApplicationCommandIDs::paste:
            if (editor != nullptr)
                pasteNotes ((float) editor->getPlayHeadState().getPlayPosition());
            return true;
        default:
            return false;
    }
}
