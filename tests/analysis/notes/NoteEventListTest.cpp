/*
 * Tests NoteEventList, which owns its events in the start-ordered byStart and keeps the same
 * pointers in the end-ordered byEnd, and also tests SelectedNotes. The cases cover the two
 * comparators, insertion, removal by pointer and by index, lookups of events not in the list, the
 * play-index search, the change stamp that each edit renews for readers, bulk filling and the
 * lock. expectConsistent from the shared fixtures runs after the edits.
 */
#include "analysis/notes/NoteEventList.h"
#include "analysis/notes/SelectedNotes.h"
#include "support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using testnotes::expectConsistent;
using testnotes::makeNote;
using testnotes::noteAt;

namespace
{
// The keys that decide both orders.
struct NoteKeys
{
    float start, end;
    int pitch;
};
} // namespace

TEST (NoteEventList, OrdersCompareStartPitchLengthThenAddress)
{
    struct Case
    {
        NoteKeys a, b;
        bool aFirstByStart, aFirstByEnd;
    };

    // Start order compares start, then pitch, then the longer note first. End order puts the
    // earlier end first. Case 1: b ends at 1.8, before a's 2.0, so b leads by end although a
    // starts first. Case 4: pitch 60 below 62 puts b first by start, though b is the longer note.
    const Case cases[] = {
        { { 1.0f, 2.0f, 60 }, { 1.5f, 1.8f, 40 }, true, false },  // earlier start; earlier end of b
        { { 1.0f, 2.0f, 60 }, { 1.0f, 2.0f, 61 }, true, true },   // same times: lower pitch
        { { 1.0f, 3.0f, 60 }, { 1.0f, 2.0f, 60 }, true, false },  // same start and pitch: longer first by start, shorter first by end
        { { 1.0f, 2.0f, 62 }, { 1.0f, 3.0f, 60 }, false, true },  // pitch decides the start order before length
    };

    for (const auto& c : cases)
    {
        const NoteEvent a = noteAt (c.a.start, c.a.end, c.a.pitch);
        const NoteEvent b = noteAt (c.b.start, c.b.end, c.b.pitch);
        // Each comparator is checked in both argument orders. For distinct keys exactly one
        // direction must be true.
        EXPECT_EQ (NoteEventList::compareByStart (&a, &b), c.aFirstByStart);
        EXPECT_EQ (NoteEventList::compareByStart (&b, &a), ! c.aFirstByStart);
        EXPECT_EQ (NoteEventList::compareByEnd (&a, &b), c.aFirstByEnd);
        EXPECT_EQ (NoteEventList::compareByEnd (&b, &a), ! c.aFirstByEnd);
    }
}

TEST (NoteEventList, InsertReturnsStartIndexAndKeepsBothIndexesSorted)
{
    NoteEventList list;
    EXPECT_EQ (list.insert (makeNote (2.0f, 3.0f, 60)), 0);
    EXPECT_EQ (list.insert (makeNote (4.0f, 5.0f, 60)), 1);
    // insert returns the event's byStart position. The start-1.0 note takes 0. (2, 2.5, 60) ties
    // start and pitch with (2, 3, 60) and, being shorter, lands at 2. (2, 4, 60) is longer still
    // and takes 1.
    EXPECT_EQ (list.insert (makeNote (1.0f, 6.0f, 50)), 0);
    EXPECT_EQ (list.insert (makeNote (2.0f, 2.5f, 60)), 2); // same start and pitch, shorter: after the longer one
    EXPECT_EQ (list.insert (makeNote (2.0f, 4.0f, 60)), 1); // longer leads

    EXPECT_EQ (list.byStart[0]->startTime, 1.0f);
    EXPECT_EQ (list.byStart[1]->endTime, 4.0f);
    EXPECT_EQ (list.byStart[2]->endTime, 3.0f);
    EXPECT_EQ (list.byStart[3]->endTime, 2.5f);
    // The earliest end, 2.5, leads byEnd though that note is last by start.
    EXPECT_EQ (list.byEnd.front()->endTime, 2.5f);
    expectConsistent (list);
}

TEST (NoteEventList, IdenticalNotesAreBothKeptAndEachFoundAtItsOwnIndex)
{
    NoteEventList list;
    list.insert (makeNote (1.0f, 2.0f, 60));
    list.insert (makeNote (1.0f, 2.0f, 60));
    list.insert (makeNote (0.5f, 2.0f, 60));
    expectConsistent (list);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (list.indexOf (list.byStart[(size_t) i].get()), i);

    // The twins share start and pitch, so address decides: the lower address comes first. indexOf
    // finds each twin at its own slot, not at the first equal event.
    EXPECT_LT (list.byStart[1].get(), list.byStart[2].get());

    // Removing one of the twins by pointer takes exactly that one.
    auto* second = list.byStart[2].get();
    // remove hands back ownership of exactly that pointer and drops it from byEnd too.
    auto owned = list.remove (second);
    EXPECT_EQ (owned.get(), second);
    EXPECT_EQ (std::count (list.byEnd.begin(), list.byEnd.end(), second), 0);
    expectConsistent (list);
}

TEST (NoteEventList, IndexOfAForeignEventIsItsInsertPositionOrMinusOnePastTheEnd)
{
    NoteEventList list;
    list.insert (makeNote (1.0f, 2.0f, 60));
    list.insert (makeNote (3.0f, 4.0f, 60));

    const NoteEvent between = noteAt (2.0f, 2.5f, 60);
    const NoteEvent after = noteAt (5.0f, 6.0f, 60);
    // For an event not in the list, indexOf gives its insert position by start order: after the
    // 1.0 note, so 1. Past the last note it returns -1 rather than 2.
    EXPECT_EQ (list.indexOf (&between), 1);
    EXPECT_EQ (list.indexOf (&after), -1);
}

TEST (NoteEventList, RemoveAtOutOfRangeThrowsKeepsEventsAndReleasesTheLock)
{
    NoteEventList list;
    list.insert (makeNote (1.0f, 2.0f, 60));
    list.insert (makeNote (3.0f, 4.0f, 61));

    // 2 equals the size, one past the end, and -1 is negative.
    for (int bad : { 2, -1 })
    {
        const auto stampBefore = list.getChangeStamp();
        // The throw still renews the stamp and leaves both events in place. The lock is released,
        // which the following tryEnter proves.
        EXPECT_THROW (list.removeAt (bad), std::out_of_range);
        EXPECT_EQ (list.byStart.size(), 2u);
        EXPECT_NE (list.getChangeStamp(), stampBefore);
        ASSERT_TRUE (list.tryEnter());
        list.exit();
    }

    auto* first = list.byStart[0].get();
    EXPECT_EQ (list.removeAt (0).get(), first);
    EXPECT_EQ (list.byStart.size(), 1u);
    expectConsistent (list);
}

TEST (NoteEventList, RemoveRefusesAnEventWhoseKeysChangedInsideTheList)
{
    NoteEventList list;
    for (int i = 0; i < 5; ++i)
        list.insert (makeNote (1.0f + 2.0f * (float) i, 2.0f + 2.0f * (float) i, 60));

    auto* moved = list.byStart[1].get();
    moved->startTime = 8.5f; // wrongly changed in place: the searches now land on other events
    moved->endTime = 9.5f;
    const auto stampBefore = list.getChangeStamp();

    // The searches no longer reach the moved event, so remove returns null, changes neither index
    // and keeps the stamp. An event never inserted also gives null.
    EXPECT_EQ (list.remove (moved), nullptr);
    EXPECT_EQ (list.byStart.size(), 5u);
    EXPECT_EQ (list.byEnd.size(), 5u);
    EXPECT_EQ (list.getChangeStamp(), stampBefore);

    NoteEvent stranger = noteAt (5.0f, 6.0f, 60);
    EXPECT_EQ (list.remove (&stranger), nullptr);
    EXPECT_EQ (list.byStart.size(), 5u);
}

TEST (NoteEventList, FindPlayIndexes)
{
    NoteEventList list;
    list.insert (makeNote (1.0f, 2.0f, 60));
    list.insert (makeNote (3.0f, 4.0f, 60));

    // The pair counts the notes that start strictly before t and the notes that end before t. At t
    // = 1.5 the first note has started (start 1.0) but not ended (end 2.0), giving {1, 0}.
    const struct
    {
        float time;
        std::pair<int, int> expected;
    } cases[] = {
        { 0.0f, { 0, 0 } },  // before every note
        { 1.0f, { 0, 0 } },  // a note starting exactly now has not started yet
        { 1.5f, { 1, 0 } },  // inside the first note: past its start, at its end
        { 2.5f, { 1, 1 } },
        { 9.0f, { 2, 2 } },  // after every end
    };

    const NoteEventList::ScopedLockType lock (list);

    for (const auto& c : cases)
        EXPECT_EQ (list.findPlayIndexes (c.time), c.expected) << "t = " << c.time;
}

TEST (NoteEventList, EveryChangeRenewsTheStampAndLookupsDoNot)
{
    NoteEventList list;
    std::set<std::uint32_t> seen { list.getChangeStamp() };

    const auto expectNewStamp = [&] (const char* what)
    {
        // A false second would mean a repeated stamp, which a reader comparing stamps would take
        // as no change.
        EXPECT_TRUE (seen.insert (list.getChangeStamp()).second) << what;
    };

    // Many changes within one millisecond must all be visible to a reader.
    for (int i = 0; i < 5; ++i)
    {
        list.insert (makeNote ((float) i, (float) i + 1.0f, 60));
        expectNewStamp ("insert");
    }

    list.remove (list.byStart[0].get());
    expectNewStamp ("remove");
    list.removeAt (0);
    expectNewStamp ("removeAt");
    list.sortLocked();
    expectNewStamp ("sortLocked");
    list.rebuildEndIndex();
    expectNewStamp ("rebuildEndIndex");

    const auto stamp = list.getChangeStamp();
    // Lookups and reserve leave the stamp alone, so readers do not rescan after them.
    list.indexOf (list.byStart[0].get());
    list.reserve (100);
    EXPECT_EQ (list.getChangeStamp(), stamp);
}

TEST (NoteEventList, BulkFillIsSortedAndGetsItsEndIndex)
{
    for (const bool rebuild : { false, true })
    {
        NoteEventList list;
        list.reserve (4);
        // Pushing straight into byStart skips insert, so nothing is sorted and byEnd stays empty
        // until sortLocked or rebuildEndIndex runs.
        list.byStart.push_back (makeNote (3.0f, 3.5f, 60));
        list.byStart.push_back (makeNote (1.0f, 5.0f, 60));
        list.byStart.push_back (makeNote (2.0f, 2.5f, 70));

        if (rebuild)
        {
            // byEnd is filled from the unsorted byStart first. The checks below show both orders
            // hold on either path.
            list.rebuildEndIndex();
            EXPECT_EQ (list.byEnd.size(), 3u);
            list.sortLocked();
        }
        else
        {
            list.sortLocked(); // lengths differ: the end index is built first
        }

        EXPECT_EQ (list.byStart[0]->startTime, 1.0f);
        EXPECT_EQ (list.byEnd[0]->endTime, 2.5f);
        expectConsistent (list);
    }
}

TEST (NoteEventList, TryEnterFailsWhileHeldAndSucceedsAfterRelease)
{
    NoteEventList list;
    {
        const NoteEventList::ScopedLockType lock (list);
        // A try on the same thread while the scoped lock is held fails, so the lock cannot be
        // re-entered by a try.
        const NoteEventList::ScopedTryLockType attempt (list);
        EXPECT_FALSE (attempt.isLocked());
    }

    const NoteEventList::ScopedTryLockType attempt (list);
    EXPECT_TRUE (attempt.isLocked());
}

TEST (NoteEvent, CopyIsDeepAndDefaultsMatchANewNote)
{
    NoteEvent a;
    // A new note has full strength, zero velocity and no bends.
    EXPECT_EQ (a.strength, 1.0f);
    EXPECT_EQ (a.velocity, 0.0f);
    EXPECT_TRUE (a.pitchBends.empty());

    a.pitchBends = { 1, -2 };
    a.flags = { 1, 2, 3 };
    // The copy owns its own pitchBends and flags, so changing b's bends leaves a's alone.
    NoteEvent b = a;
    b.pitchBends[0] = 9;
    EXPECT_EQ (a.pitchBends[0], 1);
    EXPECT_EQ (b.flags, a.flags);

    b.storeVelocity (0.75f);
    EXPECT_EQ (b.loadVelocity(), 0.75f);
}

TEST (SelectedNotes, FindMatchesThePointerNotAnEqualEvent)
{
    NoteEvent a = noteAt (1.0f, 2.0f, 60);
    NoteEvent twin = a;
    NoteEvent later = noteAt (1.0f, 2.0f, 62);
    NoteEvent earlier = noteAt (0.5f, 2.0f, 64);

    SelectedNotes selection;
    EXPECT_TRUE (selection.insert (&later).second);
    EXPECT_TRUE (selection.insert (&a).second);
    EXPECT_TRUE (selection.insert (&earlier).second);

    // Lookup is by pointer, so an equal copy is not found until it is itself inserted.
    EXPECT_EQ (selection.find (&twin), selection.end());
    ASSERT_NE (selection.find (&a), selection.end());
    EXPECT_EQ (*selection.find (&a), &a);
    EXPECT_EQ (*selection.find (&later), &later);
    // Order follows start and then pitch, not insertion order: earlier (start 0.5), a (pitch 60),
    // later (pitch 62).
    EXPECT_EQ (selection, (std::vector<NoteEvent*> { &earlier, &a, &later }));

    EXPECT_TRUE (selection.insert (&twin).second);
    EXPECT_EQ (*selection.find (&twin), &twin);

    // Inserting a held pointer again returns false and an iterator to the held entry.
    const auto again = selection.insert (&a);
    EXPECT_FALSE (again.second);
    EXPECT_EQ (*again.first, &a);
    EXPECT_EQ (selection.size(), 4u);
    // A null pointer is refused.
    EXPECT_FALSE (selection.insert (nullptr).second);
    EXPECT_EQ (selection.size(), 4u);
}
