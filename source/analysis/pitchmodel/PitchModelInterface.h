#pragma once

#include "analysis/notes/NoteClipboard.h"

#include <vector>

/** The note clipboard shared by every note editor of a document. Message thread. */
class PitchModelInterface
{
public:
    virtual ~PitchModelInterface() = default;

    virtual NoteClipboard& getNoteClipboard() = 0;
    virtual void clearNoteClipboard() = 0;

    /** Replaces the clipboard with deep copies of the given notes, in their order. */
    virtual void setNoteClipboard (const std::vector<NoteEvent*>& notes) = 0;
};
