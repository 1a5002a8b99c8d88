#pragma once

#include "analysis/notes/NoteEventList.h"
#include "noteeditor/notelayer/NoteLayer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/*  The four undoable note edits. The note layer builds them when a drag or command ends and
    hands them to the view's undo manager; all of them are created, performed and undone on
    the message thread only. Each holds its list, so the list lives as long as the history.

    An action that finds the list not in the state it expects (its event gone, or moved by
    something outside the history) changes nothing and answers false, so the undo manager
    drops it instead of an exception or a wrong note being removed.
*/

/** Takes an event out of the list; undo puts it back. */
class NoteLayer::RemoveNoteEventAction : public juce::UndoableAction
{
public:
    /** The event must be in the list now; its index is looked up here. */
    RemoveNoteEventAction (std::shared_ptr<NoteEventList> list, NoteEvent* event);
    ~RemoveNoteEventAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 60; }

private:
    std::shared_ptr<NoteEventList> list;
    std::unique_ptr<NoteEvent> keptEvent; // the event while it is out of the list
    int index;
    NoteEvent* event;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoveNoteEventAction)
};

/** Adds a copy of a note (with strength 1.0, so the sensitivity filter keeps it); undo takes it out. */
class NoteLayer::AddNoteEventAction : public juce::UndoableAction
{
public:
    AddNoteEventAction (std::shared_ptr<NoteEventList> list, const NoteEvent& note);
    ~AddNoteEventAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 60; }

    /** The index at which the last perform() filed the note; -1 before the first. */
    int getIndex() const noexcept { return index; }

    /** The added event, owned by the list after perform() and by the action otherwise. */
    NoteEvent* getEvent() const noexcept { return event; }

private:
    std::shared_ptr<NoteEventList> list;
    std::unique_ptr<NoteEvent> keptEvent;
    int index = -1;
    NoteEvent* event;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddNoteEventAction)
};

/** Gives an event of the list a new start, end and pitch; perform and undo both swap the
    stored values with the event's, taking it out and filing it again because these are the
    list's keys.
*/
class NoteLayer::MoveNoteEventAction : public juce::UndoableAction
{
public:
    /** The pitch is truncated to a whole note number. */
    MoveNoteEventAction (std::shared_ptr<NoteEventList> list, NoteEvent* event, float newStart, float newEnd, float newPitch);
    ~MoveNoteEventAction() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 68; }

private:
    std::shared_ptr<NoteEventList> list;
    float otherStart, otherEnd;
    int otherPitch;
    NoteEvent* event;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoveNoteEventAction)
};

/** Changes one parameter of an event in place; perform and undo both swap the stored value
    with the event's. The velocity is no key of the list, so neither the lock nor the change
    stamp is touched: the audio thread reads it atomically at its next note-on.
*/
class NoteLayer::ChangeNoteEventParam : public juce::UndoableAction
{
public:
    static constexpr int velocityParameter = 1;

    /** Only velocityParameter is defined; any other kind changes nothing. */
    ChangeNoteEventParam (std::shared_ptr<NoteEventList> list, NoteEvent* event, int parameterKind, float newValue);
    ~ChangeNoteEventParam() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 60; }

private:
    std::shared_ptr<NoteEventList> list;
    NoteEvent* event;
    int parameterKind;
    float otherValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeNoteEventParam)
};
