#pragma once

#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/notelayer/NoteLayerActions.h"
#include "support/gui/SyntheticMouse.h"

#include <algorithm>
#include <ostream>
#include <tuple>

namespace noteeditortest
{
/** The plain values of a note, for comparing whole lists. */
struct PlainNote
{
    float start, end;
    int pitch;
    float velocity = 0.5f; // the fixtures' velocity

    auto tied() const { return std::tie (start, end, pitch, velocity); }
    bool operator== (const PlainNote& other) const { return tied() == other.tied(); }
    bool operator< (const PlainNote& other) const { return tied() < other.tied(); }

    friend std::ostream& operator<< (std::ostream& out, const PlainNote& n)
    {
        return out << "{" << n.start << ", " << n.end << ", " << n.pitch << ", v" << n.velocity << "}";
    }
};

/** The editing track's one region, playing from the song's start, in a note editor of
    800 × 792 pixels showing [0, 10] s and the whole note axis: 80 pixels per second and
    one pixel per row, so pitch p covers rows (and pixels) 972 − 9p to 981 − 9p. The note
    editor's mouse and keys are driven as the framework would. */
struct NoteLayerEditFixture : public NoteEditorFixture
{
    std::shared_ptr<NoteLayer> showNotes (std::initializer_list<TestNote> notes)
    {
        addTrack (track, { makeResult (notes) });
        editor.setEditingTrack (track);
        editor.setViewRect ({ 0, 0, 100, 792 });
        layer = noteLayer (juce::String (track) + "|region1:midi");
        return layer;
    }

    /** The editor pixel of a song time, on the middle row of a pitch. */
    static juce::Point<float> at (float seconds, int pitch) { return { seconds * 80.0f, (float) (976 - 9 * pitch) }; }

    NoteEvent* note (int index) const { return layer->getNoteList()->byStart[(size_t) index].get(); }

    std::vector<PlainNote> notesNow() const
    {
        std::vector<PlainNote> plain;

        for (const auto& n : layer->getNoteList()->byStart)
            plain.push_back ({ n->startTime, n->endTime, n->pitch, n->loadVelocity() });

        return plain;
    }

    std::vector<PlainNote> selectedNow() const
    {
        std::vector<PlainNote> plain;

        for (const auto* n : layer->getSelectedNotes())
            plain.push_back ({ n->startTime, n->endTime, n->pitch, n->loadVelocity() });

        return plain;
    }

    int undoSteps() const { return undoManager.getUndoDescriptions().size(); }
    juce::String lastUndoName() const { return undoManager.getUndoDescription(); }
    bool notesEdited() const { return pitchModel.getGroupBool (trackIndex (track), IDs::NotesEdited); }
    void clearNotesEdited() { pitchModel.setNotesEdited (trackIndex (track), false); }

    bool key (int code, int modifiers = 0) { return editor.keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0)); }

    /** Both orders of the list hold the same notes sorted; the selection is sorted, unique
        and part of the list; every note is a valid note of the axis. */
    void expectConsistent() const
    {
        const auto& list = *layer->getNoteList();
        ASSERT_EQ (list.byStart.size(), list.byEnd.size());

        for (size_t i = 0; i + 1 < list.byStart.size(); ++i)
            EXPECT_FALSE (NoteEventList::compareByStart (list.byStart[i + 1].get(), list.byStart[i].get())) << "start order at " << i;

        for (size_t i = 0; i + 1 < list.byEnd.size(); ++i)
            EXPECT_FALSE (NoteEventList::compareByEnd (list.byEnd[i + 1], list.byEnd[i])) << "end order at " << i;

        for (const auto& n : list.byStart)
        {
            EXPECT_NE (std::find (list.byEnd.begin(), list.byEnd.end(), n.get()), list.byEnd.end());
            EXPECT_GE (n->pitch, NoteRows::lowestPitch);
            EXPECT_LE (n->pitch, NoteRows::highestPitch);
            EXPECT_LT (n->startTime, n->endTime);
            EXPECT_GE (n->loadVelocity(), 0.0f);
            EXPECT_LE (n->loadVelocity(), 1.0f);
        }

        const auto& selection = layer->getSelectedNotes();

        for (size_t i = 0; i < selection.size(); ++i)
        {
            EXPECT_TRUE (std::any_of (list.byStart.begin(), list.byStart.end(), [&] (const auto& n) { return n.get() == selection[i]; }))
                << "selected note " << i << " is not in the list";

            if (i + 1 < selection.size())
            {
                EXPECT_FALSE (SelectedNotes::compare (selection[i + 1], selection[i])) << "selection order at " << i;
                EXPECT_NE (selection[i], selection[i + 1]);
            }
        }
    }

    testsupport::SyntheticMouse mouse { editor };
    std::shared_ptr<NoteLayer> layer;
};
} // namespace noteeditortest
