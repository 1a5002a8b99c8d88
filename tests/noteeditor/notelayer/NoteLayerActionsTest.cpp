/*
 * Tests the undoable note edits (add, remove, move and parameter change) when they are run through
 * a juce::UndoManager over a shared NoteEventList. The fixture fills the list with four notes and
 * reads it through the start-ordered byStart vector, comparing raw pointers to prove identity. The
 * tests check that undo and redo take the same event objects out and back in, not copies. They
 * also check that actions find their event again after the list changed outside the history, that
 * a missing event fails an action without touching the list, and that a mixed history undoes and
 * redoes exactly.
 */
#include "noteeditor/notelayer/NoteLayerActions.h"
#include "support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using testnotes::expectConsistent;
using testnotes::makeNote;
using testnotes::noteAt;

namespace
{
class NoteLayerActions : public testing::Test
{
protected:
    void SetUp() override
    {
        // The notes are [1, 1.5] at pitch 60, [2, 2.5] at 61, [3, 3.5] at 62 and [4, 4.5] at 63,
        // so byStart index i holds the note starting at 1 + i seconds.
        for (int i = 0; i < 4; ++i)
            list->insert (makeNote (1.0f + (float) i, 1.5f + (float) i, 60 + i));
    }

    NoteEvent* at (int index) const { return list->byStart[(std::size_t) index].get(); }
    int size() const { return (int) list->byStart.size(); }

    bool contains (const NoteEvent* e) const
    {
        // Pointers are compared, not values, so a different note with equal keys does not count as
        // contained.
        return std::any_of (list->byStart.begin(), list->byStart.end(), [e] (auto& p) { return p.get() == e; });
    }

    // Each action in its own transaction, as the note layer records one edit per gesture.
    bool perform (juce::UndoableAction* action)
    {
        // A new transaction before each perform makes one undo() revert exactly this action;
        // perform returns false when the action's own perform fails.
        undoManager.beginNewTransaction();
        return undoManager.perform (action);
    }

    // The actions are constructed with this shared pointer, so they and the test work on one list.
    std::shared_ptr<NoteEventList> list = std::make_shared<NoteEventList>();
    juce::UndoManager undoManager;
};
} // namespace

TEST_F (NoteLayerActions, AddStoresFullStrengthAndUndoRedoTakesTheSameEventOutAndIn)
{
    // A start of 2.2 files between the notes at 2 and 3 seconds, which puts it at index 2.
    auto note = noteAt (2.2f, 2.8f, 70);
    note.strength = 0.3f;
    note.velocity = 0.5f;

    // juce::UndoManager takes ownership of the action on perform, and the test keeps the raw
    // pointer only to read getIndex and getEvent.
    auto* add = new NoteLayer::AddNoteEventAction (list, note);
    ASSERT_TRUE (perform (add));
    EXPECT_EQ (add->getIndex(), 2);
    auto* added = add->getEvent();
    EXPECT_EQ (at (2), added);
    // The stored copy gets strength 1.0, while the velocity is carried over unchanged.
    EXPECT_EQ (added->strength, 1.0f);
    EXPECT_EQ (added->velocity, 0.5f);
    EXPECT_EQ (note.strength, 0.3f); // the caller's note stays its own

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (size(), 4);
    EXPECT_FALSE (contains (added));

    // Redo puts back the very object it removed, the same pointer, at index 2.
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (at (2), added);
    expectConsistent (*list);
}

TEST_F (NoteLayerActions, RemoveUndoRedoRestoresTheSameIndexAndRemovesTheSameEventAgain)
{
    auto* target = at (1);
    ASSERT_TRUE (perform (new NoteLayer::RemoveNoteEventAction (list, target)));
    EXPECT_EQ (size(), 3);
    // The removed note started at 2.0, between the notes at 1.0 and 3.0, hence position 1.
    EXPECT_EQ (list->indexOf (target), 1); // a foreign event's insert position

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (at (1), target);

    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (size(), 3);

    EXPECT_FALSE (contains (target));

    expectConsistent (*list);
}

TEST_F (NoteLayerActions, IndexBasedStepsFindTheirOwnEventAfterChangesOutsideTheHistory)
{
    // Remove: the index taken at construction is stale once a note is filed before it.
    auto* target = at (2);
    // The action is built while target sits at index 2; the note inserted at 0.5 s then moves it
    // to 3, yet perform still removes target: 4 + 1 − 1 = 4.
    auto* remove = new NoteLayer::RemoveNoteEventAction (list, target);
    list->insert (makeNote (0.5f, 0.7f, 50));
    ASSERT_TRUE (perform (remove));
    EXPECT_EQ (size(), 4);

    EXPECT_FALSE (contains (target));

    // Add: undo after an earlier note was removed outside the history.
    auto* add = new NoteLayer::AddNoteEventAction (list, noteAt (4.2f, 4.3f, 72));
    ASSERT_TRUE (perform (add));
    auto* added = add->getEvent();
    // Removing index 0 shifts the added note down by one; the undo still finds and removes it,
    // leaving 5 − 1 − 1 = 3.
    list->removeAt (0);
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (size(), 3);

    EXPECT_FALSE (contains (added));

    expectConsistent (*list);
}

TEST_F (NoteLayerActions, AnEventNoLongerInTheListFailsTheActionWithoutChangingTheList)
{
    auto* target = at (1);
    // The taken-out event is held in a local, so target still points to it while the actions
    // search the list for it.
    auto heldElsewhere = list->remove (target); // e.g. held back by the sensitivity filter
    const auto stamp = list->getChangeStamp();

    // A failed perform is discarded by juce::UndoManager, and the unchanged stamp shows the list
    // was neither written nor re-sorted.
    EXPECT_FALSE (perform (new NoteLayer::RemoveNoteEventAction (list, target)));
    EXPECT_FALSE (perform (new NoteLayer::MoveNoteEventAction (list, target, 9.0f, 9.5f, 64.0f)));
    EXPECT_EQ (size(), 3);
    EXPECT_EQ (list->getChangeStamp(), stamp);
    EXPECT_FALSE (undoManager.canUndo());

    // An added note taken out behind the history's back: the undo fails and the history is dropped.
    auto* add = new NoteLayer::AddNoteEventAction (list, noteAt (7.0f, 8.0f, 80));
    ASSERT_TRUE (perform (add));
    auto takenOut = list->remove (add->getEvent());
    ASSERT_NE (takenOut, nullptr);
    // The undo fails because its event is gone, and a failing undo makes juce::UndoManager clear
    // the whole history, so nothing is left to undo.
    EXPECT_NO_THROW (undoManager.undo());
    EXPECT_EQ (size(), 3);
    EXPECT_FALSE (undoManager.canUndo());
    expectConsistent (*list);
}

TEST_F (NoteLayerActions, MoveRefilesTheEventAndUndoRestoresItsKeys)
{
    auto* target = at (0);
    // Moved to start at 3.5, the note files after the notes at 2 and 3 and before the one at 4, so
    // it lands at index 2.
    ASSERT_TRUE (perform (new NoteLayer::MoveNoteEventAction (list, target, 3.5f, 3.9f, 61.9f)));
    EXPECT_EQ (target->pitch, 61); // truncated
    EXPECT_EQ (target->startTime, 3.5f);
    EXPECT_EQ (target->endTime, 3.9f);
    EXPECT_EQ (at (2), target);
    expectConsistent (*list);

    // Undo restores all three keys and re-files the note back to index 0.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (target->pitch, 60);
    EXPECT_EQ (target->startTime, 1.0f);
    EXPECT_EQ (target->endTime, 1.5f);
    EXPECT_EQ (at (0), target);

    // A move to the keys the event already has still re-files it and renews the stamp.
    const auto stamp = list->getChangeStamp();
    // Even identical keys produce a new change stamp, unlike the velocity change below.
    ASSERT_TRUE (perform (new NoteLayer::MoveNoteEventAction (list, target, 1.0f, 1.5f, 60.0f)));
    EXPECT_NE (list->getChangeStamp(), stamp);
    EXPECT_EQ (at (0), target);
    expectConsistent (*list);
}

TEST_F (NoteLayerActions, VelocityChangeAlternatesOnUndoRedoWithoutTouchingTheStamp)
{
    auto* target = at (3);
    target->velocity = 0.4f;
    const auto stamp = list->getChangeStamp();

    // The stamp stays the same across the perform, undo and redo of a velocity change.
    ASSERT_TRUE (perform (new NoteLayer::ChangeNoteEventParam (list, target, NoteLayer::ChangeNoteEventParam::velocityParameter, 0.9f)));
    EXPECT_EQ (target->velocity, 0.9f);
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (target->velocity, 0.4f);
    ASSERT_TRUE (undoManager.redo());
    EXPECT_EQ (target->velocity, 0.9f);
    EXPECT_EQ (list->getChangeStamp(), stamp);

    // Parameter id 2 still performs successfully but leaves the velocity at 0.9.
    ASSERT_TRUE (perform (new NoteLayer::ChangeNoteEventParam (list, target, 2, 0.1f)));
    EXPECT_EQ (target->velocity, 0.9f);
}

TEST_F (NoteLayerActions, AMixedHistoryUndoesBackToTheStartAndRedoesToTheEnd)
{
    // The snapshot copies the keys by value in start order, so it can be compared after the events
    // themselves have moved.
    const auto snapshot = [this]
    {
        std::vector<std::tuple<float, float, int, float>> keys;

        for (auto& e : list->byStart)
            keys.emplace_back (e->startTime, e->endTime, e->pitch, e->velocity);

        return keys;
    };

    const auto before = snapshot();

    undoManager.beginNewTransaction();
    undoManager.perform (new NoteLayer::AddNoteEventAction (list, noteAt (0.2f, 5.0f, 40)));
    // Indexes are read when each line runs: after the add at 0.2 s takes index 0, at (2) is the
    // original 2-second note, which moves to [0.1, 0.3] at pitch 90.
    undoManager.perform (new NoteLayer::MoveNoteEventAction (list, at (2), 0.1f, 0.3f, 90.0f));
    undoManager.beginNewTransaction();
    undoManager.perform (new NoteLayer::ChangeNoteEventParam (list, at (0), 1, 0.77f));
    undoManager.perform (new NoteLayer::RemoveNoteEventAction (list, at (3)));
    undoManager.beginNewTransaction();
    undoManager.perform (new NoteLayer::RemoveNoteEventAction (list, at (1)));

    const auto after = snapshot();
    EXPECT_NE (after, before);

    // Undo is repeated until nothing is left, and each step must succeed for the list to get back
    // to before.
    while (undoManager.canUndo())
        ASSERT_TRUE (undoManager.undo());

    EXPECT_EQ (snapshot(), before);

    while (undoManager.canRedo())
        ASSERT_TRUE (undoManager.redo());

    EXPECT_EQ (snapshot(), after);
    expectConsistent (*list);
}
