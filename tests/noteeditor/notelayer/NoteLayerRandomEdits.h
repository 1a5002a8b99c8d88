/*
 * Drives random user input into a NoteLayerEditFixture for property tests. Each call draws one of
 * sixteen outcomes from the caller's mt19937, so a fixed seed replays the same sequence of
 * presses, drags, keys, layer operations, undo and redo. Gestures and operations always report
 * true, while undo and redo report what the layer's undoRedo returned, so a caller can check that
 * flag against its own model of the history.
 */
#pragma once

#include "noteeditor/notelayer/NoteLayerEditFixture.h"

#include <random>

namespace noteeditortest
{
/** What one random step did. */
enum class RandomEdit
{
    gesture,
    operation,
    undo,
    redo
};

/** Random user input to the fixture's note editor: presses on notes or anywhere (also off
    the note axis) with random keys, drags, Escape, Delete and the layer's operations,
    undo and redo. Returns what it did and, for undo and redo, whether it happened. */
inline std::pair<RandomEdit, bool> applyRandomEdit (NoteLayerEditFixture& f, std::mt19937& random)
{
    using M = testsupport::SyntheticMouse;
    // chance(p) is true when random() % 100 falls below p. For example, chance(20) holds for the
    // residues 0 to 19.
    const auto chance = [&random] (int percent) { return (int) (random() % 100) < percent; };
    const auto uniform = [&random] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
    auto& layer = *f.layer;

    // Picks a point on an existing note 60% of the time: at its middle (70%), or near its start or
    // end (2% or 98% of its length, 15% each), so edits reach note bodies and edges. Otherwise it
    // picks anywhere in the view, including heights above and below the note axis.
    const auto somePoint = [&]() -> juce::Point<float>
    {
        const auto& list = layer.getNoteList()->byStart;

        if (! list.empty() && chance (60))
        {
            const auto& n = *list[random() % list.size()];
            const auto where = chance (70) ? 0.5f : chance (50) ? 0.02f : 0.98f;
            return NoteLayerEditFixture::at (n.startTime + where * (n.endTime - n.startTime), n.pitch);
        }

        return { uniform (0.0f, 800.0f), uniform (-20.0f, 812.0f) };
    };

    // Weights out of 16 draws: 7 left-button gestures, 1 right click, 1 Delete, 1 quantize, 1
    // split/join/overlap operation, 1 clipboard or select-all, 2 undo and 2 redo.
    switch (random() % 16)
    {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        {
            int mods = M::left;
            mods |= chance (20) ? (int) M::shift : 0;
            mods |= chance (15) ? (int) M::alt : 0;
            mods |= chance (5) ? (int) M::ctrl : 0;

            // Toggling velocity edit mode before 10% of presses lets the same gestures run in both
            // editing modes.
            if (chance (10))
                f.editor.setVelocityEditMode (! f.editor.isVelocityEditMode());

            f.mouse.press (somePoint(), mods);

            // Zero to three drags follow the press, and an Escape between drags (8% each) lands a
            // key press in the middle of a held gesture.
            for (int i = (int) (random() % 4); i > 0; --i)
            {
                f.mouse.dragTo (somePoint());

                if (chance (8))
                    f.key (juce::KeyPress::escapeKey);
            }

            f.mouse.release();
            // Reported as having happened even when the press hit nothing. The property test
            // decides from the undo step count whether anything changed.
            return { RandomEdit::gesture, true };
        }

        case 7:
            f.mouse.click (somePoint(), M::right | (chance (30) ? (int) M::shift : 0));
            return { RandomEdit::gesture, true };

        case 8:
            f.key (juce::KeyPress::deleteKey, chance (20) ? (int) M::ctrl : 0);
            return { RandomEdit::operation, true };

        case 9:
            layer.quantizeNotes (chance (70), chance (70));
            return { RandomEdit::operation, true };

        case 10:
            switch (random() % 4)
            {
                case 0: layer.splitNote(); break;
                case 1: layer.joinNotes(); break;
                case 2: layer.removeOverlapPerRow(); break;
                default: layer.removeOverlapMonophonic(); break;
            }
            return { RandomEdit::operation, true };

        case 11:
            switch (random() % 4)
            {
                case 0: layer.copySelected(); break;
                case 1: layer.cutSelected(); break;
                case 2: layer.pasteNotes (uniform (0.0f, 9.0f)); break;
                default: layer.selectAll(); break;
            }
            return { RandomEdit::operation, true };

        case 12: case 13:
            // true asks for undo, false for redo. The returned flag lets the caller check that a
            // step existed to take.
            return { RandomEdit::undo, layer.undoRedo (true) };

        default:
            return { RandomEdit::redo, layer.undoRedo (false) };
    }
}
} // namespace noteeditortest
