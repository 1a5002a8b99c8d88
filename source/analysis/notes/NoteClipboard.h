#pragma once

#include "analysis/notes/NoteEvent.h"

#include <vector>

/** Deep copies of notes: the pitch model's note clipboard and the note layer's snapshot
    of the selected notes when a drag starts.
*/
using NoteClipboard = std::vector<NoteEvent>;
