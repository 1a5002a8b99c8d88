/*
 * Keeps selected note pointers sorted by start time, pitch and length so that lookups can
 * binary-search. Because that order has no address step, find walks through equal-keyed neighbours
 * to reach the exact pointer, and insert uses find to refuse duplicates.
 */
#include "analysis/notes/SelectedNotes.h"

#include <algorithm>

bool SelectedNotes::compare (const NoteEvent* a, const NoteEvent* b) noexcept
{
    if (a->startTime != b->startTime)
        return a->startTime < b->startTime;

    if (a->pitch != b->pitch)
        return a->pitch < b->pitch;

    return a->endTime > b->endTime;
}

SelectedNotes::iterator SelectedNotes::find (const NoteEvent* event)
{
    if (event == nullptr)
        return end();

    // The scan starts at the first event not ordered before the key and stops once the start time
    // differs. This steps past selected events with the same start that are ahead of the pointer
    // being looked for.
    for (auto it = std::lower_bound (begin(), end(), event, compare); it != end() && (*it)->startTime == event->startTime; ++it)
        if (*it == event)
            return it;

    return end();
}

std::pair<SelectedNotes::iterator, bool> SelectedNotes::insert (NoteEvent* event)
{
    if (event == nullptr)
        return { end(), false };

    if (const auto found = find (event); found != end())
        return { found, false };

    const auto position = std::lower_bound (begin(), end(), event, compare);
    // A new event goes before any selected events that compare equal to it.
    return { std::vector<NoteEvent*>::insert (position, event), true };
}
