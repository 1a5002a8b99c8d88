/*
 * Drives the note layer with synthetic mouse presses, drags, clicks and key presses on a shared
 * editor fixture. Each test checks the resulting note list, selection, undo history, preview pitch
 * or cursor. Each test first sets the notes with showNotes, then reads them back as plain start,
 * end, pitch and velocity values through notesNow or selectedNow. Positions come from at(time,
 * pitch); in this fixture one second spans 80 pixels. expectConsistent follows edits to check the
 * layer's internal state, and expectUndoRedo shows that a gesture's whole change sits in one
 * reversible step.
 */
#include "noteeditor/notelayer/NoteLayerEditFixture.h"
#include "noteeditor/notelayer/PencilCursor.h"

using namespace noteeditortest;
using M = testsupport::SyntheticMouse;

namespace
{
struct NoteLayerGestureTest : public NoteLayerEditFixture
{
    // undoRedo(true) undoes and undoRedo(false) redoes. Both must report success, and the list
    // must match the saved lists exactly, so the whole change has to live in the last undo step.
    void expectUndoRedo (const std::vector<PlainNote>& before, const std::vector<PlainNote>& after)
    {
        ASSERT_TRUE (layer->undoRedo (true));
        EXPECT_EQ (notesNow(), before);
        expectConsistent();
        ASSERT_TRUE (layer->undoRedo (false));
        EXPECT_EQ (notesNow(), after);
        expectConsistent();
    }

    /** A grid of sixteenth notes: snapping every 0.125 s at the default 120 bpm; without a
        tempo map the song model gives 0.25 s as the least grid length. */
    void useSixteenthGrid() { songModel.setSnapGrid ("1/16", 0.25, false); }
};
} // namespace

TEST_F (NoteLayerGestureTest, AMoveDragEditsLiveAndLeavesOneNamedStep)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    const auto before = notesNow();

    mouse.press (at (1.5f, 60));
    mouse.dragTo (at (1.75f, 61));
    // The press at 1.5 s and the drag to 1.75 s one row up move the note by the pointer's delta:
    // start 1.0 + 0.25 = 1.25, pitch 60 + 1 = 61. The velocity keeps its default of 0.5.
    EXPECT_EQ (notesNow()[0], (PlainNote { 1.25f, 2.25f, 61, 0.5f })) << "the list changes while the drag runs";
    // Nothing is recorded yet; the step only appears after the release below.
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (editor.getPreviewNoteNumber(), 61) << "the pressed note's pitch sounds";
    expectConsistent();

    // The total delta from the press counts, not the step since the last drag: 2.0 - 1.5 = 0.5 s
    // and two rows, giving 1.5 to 2.5 at pitch 62.
    mouse.dragTo (at (2.0f, 62));
    mouse.release();

    const std::vector<PlainNote> after { { 1.5f, 2.5f, 62, 0.5f }, { 3.0f, 4.0f, 62, 0.5f } };
    EXPECT_EQ (notesNow(), after);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastUndoName(), "Move Note");
    EXPECT_TRUE (notesEdited());
    EXPECT_EQ (editor.getPreviewNoteNumber(), -99) << "the release stops the preview";
    expectConsistent();
    expectUndoRedo (before, after);
}

TEST_F (NoteLayerGestureTest, SelectedNotesMoveTogetherByTheAnchorsDelta)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 64 }, { 5.0f, 6.0f, 67 } });
    mouse.click (at (1.5f, 60));
    mouse.click (at (3.5f, 64), M::left | M::shift);
    ASSERT_EQ (layer->getNumSelected(), 2);

    // Dragging the anchor from 3.5 s, 64 to 4.0 s, 63 gives +0.5 s and -1 semitone. Both selected
    // notes get that change; the unselected third note stays put.
    mouse.drag (at (3.5f, 64), { at (4.0f, 63) });

    EXPECT_EQ (notesNow(), (std::vector<PlainNote> { { 1.5f, 2.5f, 59, 0.5f }, { 3.5f, 4.5f, 63, 0.5f }, { 5.0f, 6.0f, 67, 0.5f } }));
    EXPECT_EQ (lastUndoName(), "Move Notes");
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (layer->getNumSelected(), 2) << "the moved notes stay selected";
    expectConsistent();
}

TEST_F (NoteLayerGestureTest, EdgesResizeWithinTheLeastLength)
{
    struct Case
    {
        const char* what;
        float pressAt, dragTo;
        bool grid;
        int keys;
        PlainNote expected;
        const char* name;
    };

    // The note lies over [1, 2] s: pixels 80 to 160, edges 10 pixels wide.
    const Case cases[] = {
        { "start later", 1.05f, 1.25f, false, 0, { 1.2f, 2.0f, 60, 0.5f }, "Adjust Note Start" },
        { "start past the end", 1.05f, 3.0f, false, 0, { 1.95f, 2.0f, 60, 0.5f }, "Adjust Note Start" },
        { "end later", 1.95f, 2.5f, false, 0, { 1.0f, 2.55f, 60, 0.5f }, "Adjust Note End" },
        { "end before the start, no grid: 0.05 s", 1.95f, 0.2f, false, 0, { 1.0f, 1.05f, 60, 0.5f }, "Adjust Note End" },
        { "end before the start, grid: one cell", 1.95f, 0.2f, true, 0, { 1.0f, 1.25f, 60, 0.5f }, "Adjust Note End" },
        { "end snapped to the grid", 1.95f, 2.31f, true, 0, { 1.0f, 2.375f, 60, 0.5f }, "Adjust Note End" },
        { "shift: no snapping, 0.05 s", 1.95f, 0.2f, true, M::shift, { 1.0f, 1.05f, 60, 0.5f }, "Adjust Note End" },
    };

    showNotes ({});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The note is reset in every case so each drag starts from the same [1, 2] s note. Presses
        // at 1.05 and 1.95 s lie 4 px inside each end, within the edges.
        layer->setNoteList (makeNoteList ({ { 1.0f, 2.0f, 60 } }));
        // With 0.25 the least length becomes one 0.25 s cell (1.0 to 1.25 in the grid case);
        // without a grid it is 0.05 s.
        songModel.setSnapGrid ({}, c.grid ? std::optional<double> (0.25) : std::nullopt, false);

        mouse.press (at (c.pressAt, 60));
        // Edges follow the pointer's delta. The end goes to 2.0 + (2.5 - 1.95) = 2.55; snapped,
        // 2.0 + 0.36 = 2.36 lands on 2.375. A start dragged past the end stops at 2.0 - 0.05 =
        // 1.95.
        mouse.dragTo (at (c.dragTo, 60), c.keys);
        mouse.release();

        ASSERT_EQ (notesNow().size(), 1u);
        const auto n = notesNow()[0];
        EXPECT_NEAR (n.start, c.expected.start, 1e-5f);
        EXPECT_NEAR (n.end, c.expected.end, 1e-5f);
        EXPECT_EQ (lastUndoName(), c.name);
        expectConsistent();
    }
}

TEST_F (NoteLayerGestureTest, EdgeWidthFollowsTheNoteWidth)
{
    // 60 px wide: 10 px edges; 15 px: 5 px; 2 px: none, so any press moves it.
    showNotes ({ { 1.0f, 1.75f, 60 }, { 3.0f, 3.1875f, 60 }, { 5.0f, 5.025f, 60 } });
    // Asks the layer which drag a left press at pixel x on the note's row would start, without
    // performing it.
    const auto mode = [this] (int index, float x)
    {
        return layer->getDragMode (note (index), mouse.makeEvent ({ x, at (0.0f, 60).y }, M::left));
    };
    using D = NoteLayer::DragMode;

    // Note 0 spans 80 to 140 px, with the first and last 10 px as edges, so 89.5 is still the
    // start edge and 90.5 the body.
    EXPECT_EQ (mode (0, 89.5f), D::adjustStart);
    EXPECT_EQ (mode (0, 90.5f), D::moveNotes);
    EXPECT_EQ (mode (0, 130.5f), D::adjustEnd);
    // Note 1 spans 240 to 255 px and so gets 5 px edges.
    EXPECT_EQ (mode (1, 244.5f), D::adjustStart);
    EXPECT_EQ (mode (1, 245.5f), D::moveNotes);
    EXPECT_EQ (mode (1, 255.5f), D::adjustEnd);
    // Note 2 spans only 400 to 402 px, so it has no edges.
    EXPECT_EQ (mode (2, 400.5f), D::moveNotes);

    editor.setVelocityEditMode (true);
    // In velocity mode a press inside the start edge still adjusts velocity rather than the start.
    EXPECT_EQ (mode (0, 85.0f), D::adjustVelocity);
    // With no note under the pointer, alt alone draws a note, while alt with ctrl starts nothing.
    EXPECT_EQ (layer->getDragMode (nullptr, mouse.makeEvent ({ 600.0f, 400.0f }, M::left | M::alt)), D::addNote);
    EXPECT_EQ (layer->getDragMode (nullptr, mouse.makeEvent ({ 600.0f, 400.0f }, M::left | M::alt | M::ctrl)), D::none);
}

TEST_F (NoteLayerGestureTest, TheCursorShowsWhatAPressWouldDo)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });

    // 1.02 s is 1.6 px inside the note's start, within the edge, so the resize cursor shows.
    mouse.move (at (1.02f, 60));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    mouse.move (at (1.5f, 60));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // Alt over empty space shows the layer's own add-note cursor.
    mouse.move (at (5.0f, 60), M::alt);
    EXPECT_EQ (editor.getMouseCursor(), layer->getAddNoteCursor());
    editor.setVelocityEditMode (true);
    mouse.move (at (1.5f, 60));
    EXPECT_EQ (editor.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST_F (NoteLayerGestureTest, DrawingANoteIsOneAddStep)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });
    const auto before = notesNow();

    // An alt-press adds the note at once, selects it with velocity 0.75, and sounds its pitch.
    mouse.press (at (5.0f, 64), M::left | M::alt);
    EXPECT_EQ (layer->getNumSelected(), 1);
    EXPECT_EQ (selectedNow()[0], (PlainNote { 5.0f, 5.0f + 0.05f - 0.00001f, 64, 0.75f })) << "added at the press with the least length";
    EXPECT_EQ (editor.getPreviewNoteNumber(), 64);

    mouse.dragTo (at (5.6f, 64));
    // The snapshot is taken mid-drag so the note being drawn is painted.
    auto snapshot = paintToImage (editor);
    writeSnapshot (snapshot, "NoteLayer-drawing-a-note");
    mouse.release();

    ASSERT_EQ (notesNow().size(), 2u);
    EXPECT_NEAR (notesNow()[1].end, 5.601f, 1e-5f) << "the end follows the pointer from a hair after the start";
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (lastUndoName(), "Add Note");
    EXPECT_TRUE (notesEdited());
    expectConsistent();
    // The after list is taken once the gesture ends, so the redo must restore the drawn note
    // exactly.
    expectUndoRedo (before, notesNow());

    // The whole gesture undoes as one step: the note goes.
    layer->undoRedo (true);
    EXPECT_EQ (notesNow(), before);
}

TEST_F (NoteLayerGestureTest, DrawingSnapsToTheGridAndNeverOffTheAxis)
{
    showNotes ({});
    useSixteenthGrid();

    // The press at 5.03 s snaps to 5.0 on the 0.125 s sixteenth grid. The end at 5.4 s goes to the
    // nearer line, 5.375.
    mouse.drag (at (5.03f, 64), { at (5.4f, 64) }, M::left | M::alt);
    ASSERT_EQ (notesNow().size(), 1u);
    EXPECT_EQ (notesNow()[0].start, 5.0f) << "snapped to the grid";
    EXPECT_NEAR (notesNow()[0].end, 5.375f, 1e-5f);

    // Off the note axis (below pitch 21) nothing is added.
    mouse.drag ({ 400.0f, 795.0f }, { { 450.0f, 795.0f } }, M::left | M::alt);
    // The refused draw adds no step; the count stays at the first drawing's one.
    EXPECT_EQ (notesNow().size(), 1u);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (NoteLayerGestureTest, EscapeCancelsAndTheRestOfTheGestureIsIgnored)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });
    const auto before = notesNow();

    // The drag moves the note live, so Escape must restore the original list at once, before the
    // release.
    mouse.press (at (1.5f, 60));
    mouse.dragTo (at (3.0f, 65));
    EXPECT_FALSE (key (juce::KeyPress::escapeKey)) << "Escape travels on";
    EXPECT_EQ (notesNow(), before);
    mouse.dragTo (at (4.0f, 66));
    EXPECT_EQ (notesNow(), before) << "a later movement does not apply the drag again";
    mouse.release();
    EXPECT_EQ (notesNow(), before);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (notesEdited());

    // A drawn note that is cancelled keeps the length it was added with.
    mouse.press (at (5.0f, 64), M::left | M::alt);
    mouse.dragTo (at (6.0f, 64));
    key (juce::KeyPress::escapeKey);
    mouse.release();
    ASSERT_EQ (notesNow().size(), 2u);
    EXPECT_EQ (notesNow()[1], (PlainNote { 5.0f, 5.0f + 0.05f - 0.00001f, 64, 0.75f }));
    // The add from the press stays one undo step even though its drag was cancelled.
    EXPECT_EQ (undoSteps(), 1);
    layer->undoRedo (true);
    EXPECT_EQ (notesNow(), before) << "undo takes back the very note that was added";
    expectConsistent();
}

TEST_F (NoteLayerGestureTest, GesturesThatChangeNothingRecordNothing)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    const auto before = notesNow();

    // Under 3 px: a click.
    mouse.drag (at (1.5f, 60), { at (1.5f, 60) + juce::Point<float> (2.0f, 0.0f) });
    // Out and back to where it started.
    mouse.drag (at (1.5f, 60), { at (2.5f, 61), at (1.5f, 60) });
    // A shift-drag on a note that is not selected has nothing to anchor to.
    mouse.click ({ 700.0f, 10.0f });
    // The click on empty space first cleared the selection, so the note under this shift-drag is
    // unselected.
    mouse.drag (at (3.5f, 62), { at (4.5f, 64) }, M::left | M::shift);

    // None of the three gestures changes the list or records a step.
    EXPECT_EQ (notesNow(), before);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_FALSE (notesEdited());
    expectConsistent();
}

TEST_F (NoteLayerGestureTest, PitchesStayOnTheAxis)
{
    showNotes ({ { 1.0f, 2.0f, 100 }, { 3.0f, 4.0f, 106 } });
    layer->selectAll();

    // Up by four semitones, then off the top of the axis: the last valid difference holds,
    // and the higher note stops at 108.
    mouse.press (at (1.5f, 100));
    mouse.dragTo (at (1.5f, 104));
    mouse.dragTo ({ at (1.5f, 100).x, -40.0f });
    mouse.release();

    EXPECT_EQ (notesNow()[0].pitch, 104);
    // 106 + 4 = 110 would pass 108, so that note is held at the top of the axis while the other
    // keeps the full +4.
    EXPECT_EQ (notesNow()[1].pitch, 108);
    expectConsistent();
}

TEST_F (NoteLayerGestureTest, VelocityDragsCoverTheRangeAndCountAsEdits)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    editor.setVelocityEditMode (true);
    layer->selectAll();

    // 250 px cover the whole range: 100 px up add 0.4.
    mouse.drag (at (1.5f, 60), { at (1.5f, 60) - juce::Point<float> (0.0f, 100.0f) });
    // 0.5 + 100 / 250 = 0.9 for both selected notes.
    EXPECT_NEAR (notesNow()[0].velocity, 0.9f, 1e-5f);
    EXPECT_NEAR (notesNow()[1].velocity, 0.9f, 1e-5f);
    EXPECT_EQ (lastUndoName(), "Adjust Note Volumes");
    EXPECT_TRUE (notesEdited()) << "a velocity edit is an edit";

    // Zoomed in so the notes are tall enough to show their velocity lines.
    editor.setViewRect ({ 0, 380, 100, 120 });
    writeSnapshot (paintToImage (editor), "NoteLayer-velocities");
    editor.setViewRect ({ 0, 0, 100, 792 });

    mouse.drag (at (1.5f, 60), { at (1.5f, 60) + juce::Point<float> (0.0f, 400.0f) });
    // 400 px down would take 0.9 - 1.6 below zero.
    EXPECT_EQ (notesNow()[0].velocity, 0.0f) << "limited to 0";

    // Each velocity drag made one step, so two undos bring both notes back to 0.5.
    undoManager.undo();
    undoManager.undo();
    EXPECT_EQ (notesNow()[0].velocity, 0.5f);
    EXPECT_EQ (notesNow()[1].velocity, 0.5f);
}

TEST_F (NoteLayerGestureTest, ClicksSelectAndShiftClicksToggle)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });

    // A plain click selects only the clicked note; with shift a click toggles one note in or out.
    mouse.click (at (1.5f, 60));
    EXPECT_TRUE (layer->isSelected (note (0)));
    mouse.click (at (3.5f, 62), M::left | M::shift);
    EXPECT_EQ (layer->getNumSelected(), 2);
    mouse.click (at (1.5f, 60), M::left | M::shift);
    EXPECT_FALSE (layer->isSelected (note (0)));
    EXPECT_TRUE (layer->isSelected (note (1)));
    mouse.click (at (6.0f, 70));
    EXPECT_FALSE (layer->hasSelection()) << "a click on empty space clears the selection";
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (NoteLayerGestureTest, TheRubberBandSelectsWhatItCatches)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 }, { 5.0f, 6.0f, 64 }, { 3.0f, 4.0f, 70 } });

    // The band from 0.5 s, 63 to 4.5 s, 59 spans pitches 59 to 63. It catches the notes at 60 and
    // 62, but not 64 (from 5 s) or 70.
    mouse.press (at (0.5f, 63));
    mouse.dragTo (at (4.5f, 59));
    ASSERT_TRUE (layer->getRubberBand().has_value());
    writeSnapshot (paintToImage (editor), "NoteLayer-rubber-band");
    mouse.release();

    EXPECT_EQ (selectedNow(), (std::vector<PlainNote> { { 1.0f, 2.0f, 60, 0.5f }, { 3.0f, 4.0f, 62, 0.5f } }));
    EXPECT_FALSE (layer->getRubberBand().has_value());

    // With shift the caught notes join the selection.
    mouse.drag (at (4.5f, 66), { at (6.5f, 63) }, M::left | M::shift);
    // The second band covers 4.5 to 6.5 s and pitches 63 to 66, adding the note at 64.
    EXPECT_EQ (layer->getNumSelected(), 3);

    writeSnapshot (paintToImage (editor), "NoteLayer-selection");

    // Escape ends the band; the rest of that gesture selects nothing.
    mouse.press (at (2.5f, 72), M::left | M::shift);
    mouse.dragTo (at (4.5f, 68));
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (layer->getRubberBand().has_value());
    mouse.dragTo (at (5.5f, 68));
    EXPECT_FALSE (layer->getRubberBand().has_value());
    mouse.release();
    // The cancelled band changed nothing: the three notes stay selected.
    EXPECT_EQ (layer->getNumSelected(), 3);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (NoteLayerGestureTest, KeysDeleteAndExtendTheSelection)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 }, { 5.0f, 6.0f, 64 }, { 7.0f, 8.0f, 65 } });
    // The selection starts as the single note at 62, so shift+ctrl arrows can grow it towards its
    // neighbours.
    mouse.click (at (3.5f, 62));

    const auto shiftCtrl = M::shift | M::ctrl;
    EXPECT_TRUE (key (juce::KeyPress::rightKey, shiftCtrl));
    EXPECT_TRUE (key (juce::KeyPress::leftKey, shiftCtrl));
    EXPECT_EQ (layer->getNumSelected(), 3);
    EXPECT_TRUE (key (juce::KeyPress::leftKey, shiftCtrl)) << "used also at the start of the list";
    EXPECT_EQ (layer->getNumSelected(), 3);

    // Delete with ctrl is not handled and removes nothing.
    EXPECT_FALSE (key (juce::KeyPress::deleteKey, M::ctrl));
    EXPECT_EQ (notesNow().size(), 4u);
    // Delete removes all three selected notes as a single step.
    EXPECT_TRUE (key (juce::KeyPress::deleteKey));
    EXPECT_EQ (notesNow(), (std::vector<PlainNote> { { 7.0f, 8.0f, 65, 0.5f } }));
    EXPECT_EQ (lastUndoName(), "Delete Notes");
    EXPECT_TRUE (notesEdited());

    mouse.click (at (7.5f, 65));
    // Backspace deletes as well; each deleting key press records one step.
    EXPECT_TRUE (key (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (notesNow().empty());
    EXPECT_EQ (undoSteps(), 2);

    // While a drag runs keys are not used.
    undoManager.undo();
    // The undo brought back the note at 7 s, so a drag can start on it.
    mouse.press (at (7.5f, 65));
    mouse.dragTo (at (7.9f, 65));
    EXPECT_FALSE (key (juce::KeyPress::deleteKey));
    mouse.release();
    EXPECT_EQ (notesNow().size(), 1u);
}

TEST_F (NoteLayerGestureTest, ThePencilCursorIsDrawnWithItsTipOnTheHotSpot)
{
    // The pencil image is checked pixel by pixel around its declared hot spot.
    const auto image = PencilCursor::createImage();
    ASSERT_EQ (image.getWidth(), 32);
    ASSERT_EQ (image.getHeight(), 32);

    // The dark lead at the tip, the white body up to the right, nothing in the far corners.
    EXPECT_GT (image.getPixelAt (PencilCursor::hotSpotX + 1, PencilCursor::hotSpotY - 1).getAlpha(), 100);
    EXPECT_LT (image.getPixelAt (PencilCursor::hotSpotX + 1, PencilCursor::hotSpotY - 1).getBrightness(), 0.4f);
    EXPECT_EQ (image.getPixelAt (17, 14).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (31, 31).getAlpha(), 0);

    writeSnapshot (image.rescaled (128, 128, juce::Graphics::lowResamplingQuality), "PencilCursor");
}

TEST_F (NoteLayerGestureTest, AnUndoOutsideTheLayerLeavesNoRemovedNoteSelected)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });
    // An alt-click adds a note and leaves it selected; the undo below then removes that note
    // without going through the layer.
    mouse.click (at (5.0f, 64), M::left | M::alt);
    ASSERT_EQ (layer->getNumSelected(), 1);

    // The view's own undo command goes to the undo manager directly.
    undoManager.undo();
    // Painting after the external undo must not use the removed note. expectConsistent then checks
    // the layer's state.
    paintToImage (editor);
    expectConsistent();
    EXPECT_FALSE (layer->hasSelection());
}

TEST_F (NoteLayerGestureTest, AnUndoOutsideTheLayerKeepsAMovedNoteFindableInTheSelection)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    auto* moved = note (0);
    auto* other = note (1);

    // Moved past the other note, then the other joins the selection after it.
    mouse.drag (at (1.5f, 60), { at (5.5f, 60) });
    // The move puts the first note after the other in time, changing their order in the list.
    ASSERT_GT (moved->startTime, other->startTime);
    mouse.click (at (3.5f, 62), M::left | M::shift);
    ASSERT_EQ (layer->getNumSelected(), 2);

    // The view's own undo command goes to the undo manager directly: the note moves back
    // before the other while both stay selected.
    undoManager.undo();
    ASSERT_EQ (moved->startTime, 1.0f);
    // After the external undo the note is back at 1.0 s, and both notes must still be found as
    // selected.
    EXPECT_TRUE (layer->isSelected (moved));
    EXPECT_TRUE (layer->isSelected (other));

    // A shift-click on it takes it out of the selection, never selects it twice.
    mouse.click (at (1.5f, 60), M::left | M::shift);
    EXPECT_FALSE (layer->isSelected (moved));
    // One note left selected shows the shift-click removed the moved note rather than adding a
    // second entry for it.
    EXPECT_EQ (layer->getNumSelected(), 1);
    expectConsistent();
}
