#include "noteeditor/notelayer/NoteLayerRandomEdits.h"

using namespace noteeditortest;

namespace
{
struct NoteLayerPropertyTest : public NoteLayerEditFixture
{
};
} // namespace

// Random input against a plain model of the history: the list after every step is kept,
// and at every moment the notes must equal the model's current entry. So a gesture or
// operation records at most one undo step, changes nothing without one, and undo and redo
// bring back exact values; both orders and the selection stay consistent throughout.
TEST_F (NoteLayerPropertyTest, RandomEditsUndoAndRedoExactly)
{
    undoManager.setMaxNumberOfStoredUnits (1 << 30, 1 << 20);

    for (const auto seed : { 1u, 2u, 3u, 4u })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        std::mt19937 random (seed);

        if (layer == nullptr)
            showNotes ({});

        layer->setNoteList (makeNoteList ({ { 0.5f, 1.5f, 60 }, { 1.0f, 1.2f, 64 }, { 1.0f, 3.0f, 48 }, { 2.0f, 2.5f, 60 },
                                            { 2.2f, 2.4f, 60 }, { 4.0f, 6.0f, 72 }, { 5.0f, 5.1f, 21 }, { 7.0f, 8.0f, 108 } }));
        songModel.setSnapGrid ("1/16", seed % 2 == 0 ? std::optional<double> (0.25) : std::nullopt, false);
        pitchModel.getNoteClipboard().clear();

        std::vector<std::vector<PlainNote>> history { notesNow() };
        size_t current = 0;

        for (int step = 0; step < 250 && ! HasFailure(); ++step)
        {
            SCOPED_TRACE ("step " + std::to_string (step));
            const auto [kind, happened] = applyRandomEdit (*this, random);
            const auto now = notesNow();
            expectConsistent();

            switch (kind)
            {
                case RandomEdit::undo:
                    ASSERT_EQ (happened, current > 0);
                    current -= happened ? 1 : 0;
                    break;

                case RandomEdit::redo:
                    ASSERT_EQ (happened, current + 1 < history.size());
                    current += happened ? 1 : 0;
                    break;

                case RandomEdit::gesture:
                case RandomEdit::operation:
                    ASSERT_LE ((size_t) undoSteps(), current + 1) << "one input, one step at most";

                    if ((size_t) undoSteps() == current + 1)
                    {
                        history.resize (current + 1);
                        history.push_back (now);
                        ++current;
                    }
                    break;
            }

            ASSERT_EQ ((size_t) undoSteps(), current);
            ASSERT_EQ (now, history[current]) << "the notes differ from the history's entry";
        }
    }
}
