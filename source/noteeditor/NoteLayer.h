#pragma once

/** The note editor's layer of one track's notes.

    Its undoable edit actions are nested here and defined in noteeditor/NoteLayerActions.h.
*/
class NoteLayer
{
public:
    class RemoveNoteEventAction;
    class AddNoteEventAction;
    class MoveNoteEventAction;
    class ChangeNoteEventParam;
};
