/*
 * Implements the four undoable note edits declared in NoteLayerActions.h, each working on the
 * NoteEventList it holds. Remove and add pass one event back and forth between the list and the
 * action's keptEvent, so whichever side holds the pointer owns it. A null keptEvent means the
 * event is in the list. Move and velocity change instead swap stored values with the event's, so
 * their perform and undo are the same call.
 */
#include "noteeditor/notelayer/NoteLayerActions.h"

#include <utility>

namespace
{
// Takes this very event out of the list: at the remembered index while that still holds the
// event, else at a fresh lookup. An index taken earlier is stale as soon as anything outside
// the history changed the list. Null, and no change, when the list does not hold the event.
std::unique_ptr<NoteEvent> takeEventOut (NoteEventList& list, const NoteEvent* event, int rememberedIndex)
{
    // True only when the index is in range and its slot holds this exact pointer, so a stale index
    // or a failed lookup is rejected rather than removing a neighbour.
    const auto holdsAt = [&] (int index)
    {
        return index >= 0 && index < static_cast<int> (list.byStart.size()) && list.byStart[(std::size_t) index].get() == event;
    };

    if (event == nullptr)
        return {};

    // The remembered index is tried first; a fresh lookup is needed only once something outside
    // the history shifted the list.
    if (holdsAt (rememberedIndex))
        return list.removeAt (rememberedIndex);

    if (const auto index = list.indexOf (event); holdsAt (index))
        return list.removeAt (index);

    return {};
}
} // namespace

//==============================================================================
NoteLayer::RemoveNoteEventAction::RemoveNoteEventAction (std::shared_ptr<NoteEventList> l, NoteEvent* e)
    : list (std::move (l)), index (list->indexOf (e)), event (e)
{
}

NoteLayer::RemoveNoteEventAction::~RemoveNoteEventAction() = default;

bool NoteLayer::RemoveNoteEventAction::perform()
{
    // A second perform without an undo between finds keptEvent already set and changes nothing,
    // still answering true.
    if (keptEvent == nullptr)
        keptEvent = takeEventOut (*list, event, index);

    return keptEvent != nullptr;
}

bool NoteLayer::RemoveNoteEventAction::undo()
{
    // An undo after a perform that found no event puts nothing back and answers false.
    if (keptEvent == nullptr)
        return false;

    // insert files the event by its keys, so it may land at another index than the remembered one;
    // takeEventOut then falls back to a lookup.
    list->insert (std::move (keptEvent));
    return true;
}

//==============================================================================
NoteLayer::AddNoteEventAction::AddNoteEventAction (std::shared_ptr<NoteEventList> l, const NoteEvent& note)
    : list (std::move (l)), keptEvent (std::make_unique<NoteEvent> (note)), event (keptEvent.get())
{
}

NoteLayer::AddNoteEventAction::~AddNoteEventAction() = default;

bool NoteLayer::AddNoteEventAction::perform()
{
    if (keptEvent == nullptr)
        return false;

    // Strength is set on every perform, redo included, so the sensitivity filter keeps the note.
    keptEvent->strength = 1.0f;
    // Ownership moves to the list and keptEvent becomes null, which tells undo the note is in, and
    // makes a repeated perform answer false.
    index = list->insert (std::move (keptEvent));
    return true;
}

bool NoteLayer::AddNoteEventAction::undo()
{
    // Taken out by identity, so the pointer from getEvent stays the same object across undo and
    // redo.
    if (keptEvent == nullptr)
        keptEvent = takeEventOut (*list, event, index);

    return keptEvent != nullptr;
}

//==============================================================================
NoteLayer::MoveNoteEventAction::MoveNoteEventAction (std::shared_ptr<NoteEventList> l, NoteEvent* e,
                                                     float newStart, float newEnd, float newPitch)
    : list (std::move (l)), otherStart (newStart), otherEnd (newEnd), otherPitch (static_cast<int> (newPitch)), event (e)
{
}

NoteLayer::MoveNoteEventAction::~MoveNoteEventAction() = default;

bool NoteLayer::MoveNoteEventAction::perform()
{
    // Null when the event is no longer in the list; the action then changes nothing.
    auto owned = list->remove (event);

    if (owned == nullptr)
        return false;

    // After the swap the old keys are stored, so the next call restores them. E.g. event at start
    // 1.5, stored 2.0: perform moves it to 2.0 and stores 1.5.
    std::swap (owned->startTime, otherStart);
    std::swap (owned->endTime, otherEnd);
    std::swap (owned->pitch, otherPitch);
    list->insert (std::move (owned));
    return true;
}

bool NoteLayer::MoveNoteEventAction::undo()
{
    // The swap is its own inverse.
    return perform();
}

//==============================================================================
NoteLayer::ChangeNoteEventParam::ChangeNoteEventParam (std::shared_ptr<NoteEventList> l, NoteEvent* e,
                                                       int kind, float newValue)
    : list (std::move (l)), event (e), parameterKind (kind), otherValue (newValue)
{
}

NoteLayer::ChangeNoteEventParam::~ChangeNoteEventParam() = default;

bool NoteLayer::ChangeNoteEventParam::perform()
{
    if (event == nullptr)
        return false;

    // Any other kind reports success without touching the event.
    if (parameterKind == velocityParameter)
    {
        // The previous velocity is stored so the next call swaps it back.
        const auto previous = event->loadVelocity();
        event->storeVelocity (otherValue);
        otherValue = previous;
    }

    return true;
}

bool NoteLayer::ChangeNoteEventParam::undo()
{
    return perform();
}
