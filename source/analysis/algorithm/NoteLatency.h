#pragma once

#include "analysis/notes/NoteEventList.h"

/** Moves every note of a list the given seconds earlier, clamping start and end at 0,
    and re-sorts the list. Decoded notes lie later than their audio by the model's
    leading zero samples (0.048 s); whoever takes a result out of the analysis calls this.

    Takes the list's lock; call it on the thread that owns the list (the collector's
    message thread, or the worker before the list is shared). Never on the audio thread.
*/
void moveNotesEarlier (NoteEventList& notes, float seconds);
