#pragma once

#include "analysis/notes/NoteEvent.h"

#include <utility>
#include <vector>

/** The note layer's selection: non-null pointers to events of one NoteEventList, kept in
    selection order (the list's start order without the address step).
    Message thread only.
*/
class SelectedNotes : public std::vector<NoteEvent*>
{
public:
    using std::vector<NoteEvent*>::insert;

    /** Start time, then lower pitch, then later end; events equal in all three compare equal. */
    static bool compare (const NoteEvent* a, const NoteEvent* b) noexcept;

    /** The position of this very pointer, or end() when it is not selected (also when
        another selected event has the same start, pitch and end).
    */
    iterator find (const NoteEvent* event);

    /** Selects the event: its position and true, or, when it is already selected, its
        position and false with the selection unchanged.
    */
    std::pair<iterator, bool> insert (NoteEvent* event);
};
