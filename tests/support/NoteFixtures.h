/*
 * Builds note events for tests and checks a NoteEventList: noteAt sets only start, end and pitch,
 * makeNote puts such a note on the heap, and expectConsistent checks that the byStart and byEnd
 * indexes have equal size, are each sorted by their comparer, and hold the same events.
 */
#pragma once

#include "analysis/notes/NoteEventList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace testnotes
{
inline NoteEvent noteAt (float start, float end, int pitch)
{
    NoteEvent e;
    e.startTime = start;
    e.endTime = end;
    e.pitch = pitch;
    return e;
}

inline std::unique_ptr<NoteEvent> makeNote (float start, float end, int pitch)
{
    return std::make_unique<NoteEvent> (noteAt (start, end, pitch));
}

/** Both indexes sorted in their orders and holding exactly the same events. */
inline void expectConsistent (const NoteEventList& list)
{
    // ASSERT ends the check on a size mismatch, because the loop below reads byEnd at byStart's
    // indexes.
    ASSERT_EQ (list.byStart.size(), list.byEnd.size());

    for (std::size_t i = 1; i < list.byStart.size(); ++i)
    {
        EXPECT_TRUE (NoteEventList::compareByStart (list.byStart[i - 1].get(), list.byStart[i].get())) << "byStart at " << i;
        EXPECT_TRUE (NoteEventList::compareByEnd (list.byEnd[i - 1], list.byEnd[i])) << "byEnd at " << i;
    }

    // Comparing the two sets of pointers catches an event that is indexed in one order only.
    std::set<const NoteEvent*> starts, ends (list.byEnd.begin(), list.byEnd.end());

    for (auto& e : list.byStart)
        starts.insert (e.get());

    EXPECT_EQ (starts, ends);
}
} // namespace testnotes
