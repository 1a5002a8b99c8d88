#include "analysis/notes/NoteEventList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

// One thread edits the list as the message thread does; another reads it as the audio
// thread does (try-lock only, skip when busy). The reader must always see both indexes
// sorted and holding the same events, every velocity whole as the editor wrote it (the
// editor changes velocities without the lock), and ThreadSanitizer must report no race.
TEST (NoteEventListStress, TryLockReaderAlwaysSeesConsistentIndexes)
{
    NoteEventList list;
    std::atomic<bool> done { false };
    std::atomic<int> readsDone { 0 }, inconsistencies { 0 }, foreignVelocities { 0 }, editedVelocitiesSeen { 0 };

    // The editor writes only k / 127; anything else was torn or invented.
    const auto isWrittenVelocity = [] (float v)
    {
        return v >= 0.0f && v <= 1.0f && v == (float) std::lround (v * 127.0f) / 127.0f;
    };

    std::thread reader ([&]
    {
        std::vector<const NoteEvent*> starts, ends;
        starts.reserve (256);
        ends.reserve (256);
        std::uint32_t seenStamp = 0;

        while (! done.load())
        {
            const NoteEventList::ScopedTryLockType lock (list);

            if (! lock.isLocked())
                continue;

            if (list.getChangeStamp() == seenStamp)
                continue;

            seenStamp = list.getChangeStamp();
            starts.clear();
            ends.clear();

            for (auto& e : list.byStart)
            {
                starts.push_back (e.get());
                const auto velocity = e->loadVelocity();
                foreignVelocities += isWrittenVelocity (velocity) ? 0 : 1;
                editedVelocitiesSeen += velocity > 0.0f ? 1 : 0;
            }

            ends.assign (list.byEnd.begin(), list.byEnd.end());

            const bool sorted = std::is_sorted (list.byStart.begin(), list.byStart.end(),
                                                [] (auto& a, auto& b) { return NoteEventList::compareByStart (a.get(), b.get()); })
                             && std::is_sorted (ends.begin(), ends.end(), NoteEventList::compareByEnd);
            const auto [playStart, playEnd] = list.findPlayIndexes (5.0f);

            std::sort (starts.begin(), starts.end());
            std::sort (ends.begin(), ends.end());

            if (! sorted || starts != ends || playStart > (int) starts.size() || playEnd > (int) ends.size())
                ++inconsistencies;

            ++readsDone;
        }
    });

    std::mt19937 rng (42);
    std::uniform_real_distribution<float> time (0.0f, 10.0f);
    std::uniform_int_distribution<int> pitch (21, 108);

    for (int step = 0; step < 20000; ++step)
    {
        const auto size = (int) list.byStart.size();
        const auto choice = rng() % 4;

        if (size < 20 || (choice == 0 && size < 200))
        {
            auto e = std::make_unique<NoteEvent>();
            e->startTime = time (rng);
            e->endTime = e->startTime + 0.5f;
            e->pitch = pitch (rng);
            list.insert (std::move (e));
        }
        else if (choice == 1)
        {
            list.removeAt ((int) (rng() % (unsigned) size));
        }
        else if (choice == 2)
        {
            // A move: out, new keys, back in.
            auto e = list.remove (list.byStart[rng() % (unsigned) size].get());
            ASSERT_NE (e, nullptr);
            e->startTime = time (rng);
            e->endTime = e->startTime + 0.25f;
            list.insert (std::move (e));
        }
        else
        {
            list.byStart[rng() % (unsigned) size]->storeVelocity ((float) (rng() % 128) / 127.0f);
        }
    }

    // Let the reader see the final state at least once more.
    const auto readsBefore = readsDone.load();
    list.sortLocked();

    while (readsDone.load() == readsBefore)
        std::this_thread::yield();

    done = true;
    reader.join();

    EXPECT_EQ (inconsistencies.load(), 0);
    EXPECT_GT (readsDone.load(), 0);
    EXPECT_EQ (foreignVelocities.load(), 0);
    EXPECT_GT (editedVelocitiesSeen.load(), 0);
}
