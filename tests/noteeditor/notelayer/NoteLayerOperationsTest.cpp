/*
 * Checks the note layer's editing operations and the editor's standard edit commands through the
 * shared editor fixture. The operations are quantise, split, join, overlap removal, the clipboard
 * and adding notes. Each test sets notes and selects some. It then calls an operation directly or
 * through editor.perform, and checks the list, the selection, the step's name and the step count.
 * End times such as 1.49999 sit 0.00001 s short of a boundary, as the operations leave them;
 * expectNear compares times within 1e-5 and ignores velocity.
 */
#include "noteeditor/notelayer/NoteLayerEditFixture.h"

using namespace noteeditortest;
using M = testsupport::SyntheticMouse;

namespace
{
struct NoteLayerOperationsTest : public NoteLayerEditFixture
{
    // Compares item by item: start and end within 1e-5, pitch exactly, velocity not at all.
    // ASSERT_EQ returns from this helper when the sizes differ, so no item beyond the shorter list
    // is read.
    static void expectNear (const std::vector<PlainNote>& actual, const std::vector<PlainNote>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (actual[i].start, expected[i].start, 1e-5f);
            EXPECT_NEAR (actual[i].end, expected[i].end, 1e-5f);
            EXPECT_EQ (actual[i].pitch, expected[i].pitch);
        }
    }

    // Runs a command through the editor's command target, as a menu or key would, and returns
    // whether the editor handled it.
    bool performCommand (juce::CommandID id) { return editor.perform (juce::ApplicationCommandTarget::InvocationInfo (id)); }

    // Returns the command's info as the editor fills it: name, category, flags and default keys.
    juce::ApplicationCommandInfo infoFor (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        editor.getCommandInfo (id, info);
        return info;
    }
};
} // namespace

TEST_F (NoteLayerOperationsTest, QuantisingSnapsStartsAndEndsOnTheGrid)
{
    struct Case
    {
        bool starts, durations;
        std::vector<PlainNote> expected;
    };

    // Sixteenths at 120 bpm snap every 0.125 s; without a tempo map the song model gives
    // 0.25 s as the least grid length. The second note is shorter than that.
    const Case cases[] = {
        { true, false, { { 1.0f, 1.27f, 60 }, { 2.0f, 2.04999f, 62 } } },
        { false, true, { { 1.03f, 1.27999f, 60 }, { 2.0f, 2.24999f, 62 } } },
        { true, true, { { 1.0f, 1.24999f, 60 }, { 2.0f, 2.24999f, 62 } } },
    };

    showNotes ({});
    songModel.setSnapGrid ("1/16", 0.25, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.starts ? "starts " : "") + (c.durations ? "durations" : ""));
        // Both notes are restored before every case. The first starts 0.03 s off the grid and
        // lasts 0.27 s; the second lasts 0.05 s.
        layer->setNoteList (makeNoteList ({ { 1.03f, 1.30f, 60 }, { 2.0f, 2.05f, 62 } }));
        const auto before = notesNow();
        layer->selectAll();
        // Starts only: 1.03 snaps to 1.0 and keeps the 0.27 s length, ending at 1.27. Durations
        // only: the start stays and 0.27 becomes 0.25, so the end is 1.03 + 0.25 - 0.00001 =
        // 1.27999. In both duration cases the 0.05 s note grows to the 0.25 s least length.
        layer->quantizeNotes (c.starts, c.durations);

        expectNear (notesNow(), c.expected);
        EXPECT_EQ (lastUndoName(), "Quantize Notes");
        EXPECT_EQ (undoSteps(), 1);
        expectConsistent();
        // Each quantise is one step, so one undo restores the exact original list.
        undoManager.undo();
        EXPECT_EQ (notesNow(), before);
    }
}

TEST_F (NoteLayerOperationsTest, QuantisingNotesOnTheGridRecordsNothing)
{
    // The note starts on the grid and lasts 0.5 s less 0.00001, so quantising finds nothing to
    // change.
    showNotes ({ { 3.0f, 3.5f - 0.00001f, 64 } });
    songModel.setSnapGrid ("1/16", 0.25, false);
    layer->selectAll();

    layer->quantizeNotes (true, true);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (notesEdited());

    // Without a grid the least length is 0.05 s, not a whole bar.
    songModel.setSnapGrid ({}, std::nullopt, false);
    layer->setNoteList (makeNoteList ({ { 1.0f, 1.01f, 60 } }));
    layer->selectAll();
    // Quantising only durations stretches the 0.01 s note to the 0.05 s least length: 1.0 + 0.05 -
    // 0.00001.
    layer->quantizeNotes (false, true);
    expectNear (notesNow(), { { 1.0f, 1.04999f, 60 } });
}

TEST_F (NoteLayerOperationsTest, SplitCutsTheSelectedNoteWhereTheMouseWasPressed)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    const auto before = notesNow();

    // A right press selects the note and is the split point (no menu without a window).
    mouse.click (at (1.5f, 60), M::right);
    ASSERT_EQ (layer->getNumSelected(), 1);
    // Splits at the right-press point, 1.5 s: the first half ends 0.00001 s before it and the
    // second half starts there.
    layer->splitNote();

    expectNear (notesNow(), { { 1.0f, 1.49999f, 60 }, { 1.5f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    EXPECT_EQ (lastUndoName(), "Split Note");
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_FALSE (layer->hasSelection());
    EXPECT_TRUE (notesEdited());
    undoManager.undo();
    EXPECT_EQ (notesNow(), before);

    // Another row, outside the note, or so near its start that no first half is left.
    for (const auto point : { at (1.5f, 61), at (2.5f, 60), juce::Point<float> (80.0004f, at (0.0f, 60).y) })
    {
        mouse.click (at (1.5f, 60));
        // The shift right-click moves the press point to the tested spot, and note 0 is then
        // selected again before the split.
        mouse.click (point, M::right | M::shift);
        layer->selectNote (note (0), true);
        // At 80 px per second, 80.0004 px is 0.000005 s after the note's 1.0 s start, too near for
        // a first half. In all three cases split leaves the list unchanged.
        layer->splitNote();
        EXPECT_EQ (notesNow(), before);
    }

    // No refused split recorded a step, and the first split was undone.
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (NoteLayerOperationsTest, JoinMergesEachPitchOfTheSelection)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 1.5f, 3.0f, 60 }, { 2.0f, 2.5f, 64 }, { 6.0f, 7.0f, 60 } });
    // Three notes are selected: the two overlapping notes at 60 and the one at 64.
    mouse.click (at (1.2f, 60));
    mouse.click (at (2.5f, 60), M::left | M::shift);
    mouse.click (at (2.2f, 64), M::left | M::shift);
    ASSERT_EQ (layer->getNumSelected(), 3);

    layer->joinNotes();

    // The two notes at 60 merge into one running from the earliest start, 1.0, to the latest end,
    // 3.0. The unselected note at 6 s is untouched.
    expectNear (notesNow(), { { 1.0f, 3.0f, 60 }, { 2.0f, 2.5f, 64 }, { 6.0f, 7.0f, 60 } });
    EXPECT_FALSE (layer->hasSelection()) << "the lone note of another pitch is an unselected copy";
    EXPECT_EQ (lastUndoName(), "Join Notes");
    EXPECT_EQ (undoSteps(), 1);
    expectConsistent();

    // A first selected note alone on its pitch stays selected and untouched.
    layer->setNoteList (makeNoteList ({ { 1.0f, 2.0f, 60 }, { 2.0f, 2.5f, 64 }, { 2.2f, 2.4f, 64 } }));
    auto* first = note (0);
    layer->selectAll();
    layer->joinNotes();
    expectNear (notesNow(), { { 1.0f, 2.0f, 60 }, { 2.0f, 2.5f, 64 } });
    EXPECT_EQ (layer->getNumSelected(), 1);
    EXPECT_TRUE (layer->isSelected (first));
}

TEST_F (NoteLayerOperationsTest, OverlapsAreRemovedPerRowOrAcrossRows)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 1.5f, 2.5f, 60 }, { 1.0f, 1.8f, 62 }, { 1.0f, 1.5f, 62 }, { 1.7f, 2.0f, 64 } });
    layer->selectAll();
    // On each row, a note that runs into the next note is cut 0.00001 s before that note starts,
    // so the first 60 ends at 1.49999. Of the two notes starting together at 62, only 1.0 to 1.5
    // remains; 64 has no overlap.
    layer->removeOverlapPerRow();

    // The result is ordered by start time, so the note at 60 from 1.5 s comes after the one at 62.
    expectNear (notesNow(), { { 1.0f, 1.49999f, 60 }, { 1.0f, 1.5f, 62 }, { 1.5f, 2.5f, 60 }, { 1.7f, 2.0f, 64 } });
    EXPECT_EQ (layer->getNumSelected(), 4) << "the notes that remain keep their selection";
    EXPECT_EQ (lastUndoName(), "Remove Note Overlap (per row)");
    expectConsistent();

    // A sustained bass note is cut before the next note; a note that starts together
    // with the next one goes.
    layer->setNoteList (makeNoteList ({ { 0.0f, 4.0f, 40 }, { 1.0f, 2.0f, 60 }, { 1.0f, 1.5f, 64 } }));
    layer->selectAll();
    // Across rows, the bass from 0 to 4 s ends 0.00001 s before 1.0. Of the two notes starting at
    // 1.0 s, the one at 60 goes and the one at 64 stays.
    layer->removeOverlapMonophonic();

    expectNear (notesNow(), { { 0.0f, 0.99999f, 40 }, { 1.0f, 1.5f, 64 } });
    EXPECT_FALSE (layer->hasSelection());
    EXPECT_EQ (lastUndoName(), "Remove Note Overlap (make monophonic)");
    EXPECT_EQ (undoSteps(), 1);
    expectConsistent();
}

TEST_F (NoteLayerOperationsTest, CopyCutAndPasteGoThroughTheClipboard)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });

    // Pasting with nothing copied must leave both the list and the history untouched.
    layer->pasteNotes (5.0f);
    EXPECT_EQ (undoSteps(), 0) << "an empty clipboard adds nothing";
    EXPECT_FALSE (layer->hasClipboardNotes());

    layer->selectAll();
    layer->copySelected();
    EXPECT_TRUE (layer->hasClipboardNotes());
    // The earliest copied note lands at 5.0 s and the others keep their offsets, so the note at
    // 3.0 goes to 7.0; the pasted copies become the selection.
    layer->pasteNotes (5.0f);

    EXPECT_EQ (notesNow(), (std::vector<PlainNote> { { 1.0f, 2.0f, 60, 0.5f }, { 3.0f, 4.0f, 62, 0.5f },
                                                     { 5.0f, 6.0f, 60, 0.5f }, { 7.0f, 8.0f, 62, 0.5f } }));
    EXPECT_EQ (selectedNow(), (std::vector<PlainNote> { { 5.0f, 6.0f, 60, 0.5f }, { 7.0f, 8.0f, 62, 0.5f } }));
    EXPECT_EQ (lastUndoName(), "Paste Notes");
    EXPECT_TRUE (notesEdited());

    mouse.click (at (1.5f, 60));
    // Cut removes the clicked note under the delete step's name and leaves just that note on the
    // clipboard.
    layer->cutSelected();
    EXPECT_EQ (notesNow().size(), 3u);
    EXPECT_EQ (lastUndoName(), "Delete Note");
    EXPECT_EQ (pitchModel.getNoteClipboard().size(), 1u);
    EXPECT_EQ (undoSteps(), 2);
    expectConsistent();
}

TEST_F (NoteLayerOperationsTest, EveryOperationIsAStepOfItsOwn)
{
    // The first note is 0.03 s off the grid and both notes share pitch 60, so quantise and then
    // join each have work to do.
    showNotes ({ { 1.03f, 2.0f, 60 }, { 1.5f, 3.0f, 60 } });
    songModel.setSnapGrid ("1/16", 0.25, false);
    const auto before = notesNow();

    layer->selectAll();
    layer->quantizeNotes (true, false);
    const auto quantised = notesNow();
    layer->selectAll();
    layer->joinNotes();
    const auto joined = notesNow();

    // The undo descriptions list the newest step first.
    EXPECT_EQ (undoManager.getUndoDescriptions(), juce::StringArray ({ "Join Notes", "Quantize Notes" }));
    EXPECT_TRUE (layer->undoRedo (true));
    EXPECT_EQ (notesNow(), quantised);
    EXPECT_TRUE (layer->undoRedo (true));
    EXPECT_EQ (notesNow(), before);
    // With nothing left to undo, undoRedo reports false; the two redos then bring back the joined
    // list.
    EXPECT_FALSE (layer->undoRedo (true));
    EXPECT_TRUE (layer->undoRedo (false));
    EXPECT_TRUE (layer->undoRedo (false));
    EXPECT_EQ (notesNow(), joined);

    // The add command puts a note where the mouse was last pressed.
    mouse.click (at (8.0f, 70));
    // With the grid set, the added note gets the 0.25 s grid length less 0.00001, at the pressed
    // time and pitch, with velocity 0.75.
    layer->addNoteAt (layer->getMouseDownPosition(), true);
    EXPECT_EQ (lastUndoName(), "Add Note");
    EXPECT_EQ (undoSteps(), 3);
    EXPECT_EQ (selectedNow(), (std::vector<PlainNote> { { 8.0f, 8.0f + 0.25f - 0.00001f, 70, 0.75f } }));
}

TEST_F (NoteLayerOperationsTest, ACommandDuringADragFirstPutsTheNotesBack)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    const auto before = notesNow();
    // Deleting the note at 62 leaves one step for the undo command below.
    mouse.click (at (3.5f, 62));
    key (juce::KeyPress::deleteKey);

    mouse.press (at (1.5f, 60));
    mouse.dragTo (at (2.5f, 64));
    ASSERT_NE (notesNow()[0].pitch, 60);
    // The undo command during the drag first puts the dragged note back, then undoes the delete,
    // so both notes return.
    EXPECT_TRUE (performCommand (juce::StandardApplicationCommandIDs::undo));
    EXPECT_EQ (notesNow(), before) << "the drag is put back, then the delete undone";
    EXPECT_FALSE (layer->hasSelection());

    // The rest of the drag after the command has no effect.
    mouse.dragTo (at (3.5f, 65));
    mouse.release();
    EXPECT_EQ (notesNow(), before);
    EXPECT_EQ (undoSteps(), 0);
    // The delete now waits on the redo side, and nothing is left to undo.
    EXPECT_TRUE (undoManager.canRedo());
    expectConsistent();
}

TEST_F (NoteLayerOperationsTest, TheEditorOffersTheStandardEditCommands)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });

    juce::Array<juce::CommandID> commands;
    // The editor must list exactly these seven commands, in this order.
    editor.getAllCommands (commands);
    namespace S = juce::StandardApplicationCommandIDs;
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ S::undo, S::redo, S::cut, S::copy, S::paste, S::del, S::selectAll }));

    struct Expected
    {
        juce::CommandID id;
        const char* name;
        bool active;
        juce::KeyPress key;
    };

    const auto command = juce::ModifierKeys::commandModifier;
    // With no selection, an empty clipboard and no history, only Select All is enabled.
    const Expected idle[] = {
        { S::del, "Delete", false, juce::KeyPress (juce::KeyPress::deleteKey) },
        { S::cut, "Cut", false, juce::KeyPress ('x', command, 0) },
        { S::copy, "Copy", false, juce::KeyPress ('c', command, 0) },
        { S::paste, "Paste", false, juce::KeyPress ('v', command, 0) },
        { S::selectAll, "Select All", true, juce::KeyPress ('a', command, 0) },
        { S::undo, "Undo", false, juce::KeyPress ('z', command, 0) },
        { S::redo, "Redo", false, juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) },
    };

    for (const auto& e : idle)
    {
        SCOPED_TRACE (e.name);
        const auto info = infoFor (e.id);
        EXPECT_EQ (info.shortName, e.name);
        EXPECT_EQ (info.categoryName, "Editing");
        EXPECT_EQ ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, e.active);
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0], e.key);
    }

    // After the move drag the note is selected, so Delete is enabled, and Undo names the move.
    mouse.drag (at (1.5f, 60), { at (2.5f, 60) });
    EXPECT_EQ (infoFor (S::undo).description, "Undo Move Note");
    EXPECT_FALSE (infoFor (S::del).flags & juce::ApplicationCommandInfo::isDisabled);

    EXPECT_TRUE (performCommand (S::copy));
    EXPECT_FALSE (infoFor (S::paste).flags & juce::ApplicationCommandInfo::isDisabled);
    EXPECT_TRUE (performCommand (S::cut));
    EXPECT_TRUE (notesNow().empty());
    // The paste goes to the play position, 0 s here, not to where the cut note was.
    EXPECT_TRUE (performCommand (S::paste));
    EXPECT_EQ (notesNow(), (std::vector<PlainNote> { { 0.0f, 1.0f, 60, 0.5f } })) << "pasted at the play position";
    EXPECT_TRUE (performCommand (S::undo));
    EXPECT_EQ (infoFor (S::redo).description, "Redo Paste Note");
    EXPECT_FALSE (performCommand (0x302200)) << "the table's own commands are not the layer's";
}
