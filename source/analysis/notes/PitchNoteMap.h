#pragma once

#include "analysis/notes/NoteEvent.h"

#include <map>
#include <vector>

/** Events of one list grouped by MIDI pitch (the note layer's overlap removal uses it). */
using PitchNoteMap = std::map<int, std::vector<NoteEvent*>>;
