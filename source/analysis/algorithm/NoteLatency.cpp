/*
 * Shifts each note under the list's lock, clamping at zero, then re-sorts, since clamped notes all
 * start at 0.
 */
#include "analysis/algorithm/NoteLatency.h"

#include <algorithm>

void moveNotesEarlier (NoteEventList& notes, float seconds)
{
    const NoteEventList::ScopedLockType lock (notes);

    for (auto& note : notes.byStart)
    {
        note->startTime = std::max (0.0f, note->startTime - seconds);
        note->endTime = std::max (0.0f, note->endTime - seconds);
    }

    notes.sort();
}
