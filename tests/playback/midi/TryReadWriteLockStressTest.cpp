#include "playback/midi/TryReadWriteLock.h"
#include "support/StressLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Three reading threads against two writing ones, on data that only the lock orders (the
// race detector reports any read or write it lets through at the same time), and counts of
// readers and writers inside that each side must find clear. The counts are relaxed, so
// that only the lock's own ordering is tested. On a loaded machine the writers could be done
// before a reader runs, so they start once every reader is looping and go on until both a
// read and a refusal were seen.
TEST (TryReadWriteLockStress, WritersAndReadersNeverMeetAndReadersSeeWholeWrites)
{
    TryReadWriteLock lock;
    std::vector<int> values (64, 0);
    std::atomic<int> readersInside { 0 };
    std::atomic<int> writersInside { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, refusals { 0 }, tornReads { 0 }, meetings { 0 };
    std::atomic<int> readersStarted { 0 };

    constexpr int readerCount = 3;
    std::vector<std::thread> readers;

    for (int r = 0; r < readerCount; ++r)
    {
        readers.emplace_back ([&]
        {
            readersStarted.fetch_add (1);

            while (! stop)
            {
                const TryReadWriteLock::ScopedTryRead reading (lock);

                if (! reading.isLocked())
                {
                    refusals.fetch_add (1, std::memory_order_relaxed);
                    continue;
                }

                readersInside.fetch_add (1, std::memory_order_relaxed);

                if (writersInside.load (std::memory_order_relaxed) != 0)
                    meetings.fetch_add (1, std::memory_order_relaxed);

                for (auto v : values)
                    if (v != values.front())
                        tornReads.fetch_add (1, std::memory_order_relaxed);

                readersInside.fetch_sub (1, std::memory_order_relaxed);
                reads.fetch_add (1, std::memory_order_relaxed);
            }
        });
    }

    std::vector<std::thread> writers;
    std::vector<support::StressLoop> writerLoops (2);

    for (int w = 0; w < 2; ++w)
    {
        writers.emplace_back ([&, w, &loop = writerLoops[(size_t) w]]
        {
            while (readersStarted.load() < readerCount)
                std::this_thread::yield();

            for (int i = 1; loop.goesOn (i > 2000, reads.load() > 0 && refusals.load() > 0); ++i)
            {
                lock.enterWrite();

                if (writersInside.fetch_add (1, std::memory_order_relaxed) != 0 || readersInside.load (std::memory_order_relaxed) != 0)
                    meetings.fetch_add (1, std::memory_order_relaxed);

                for (auto& v : values)
                    v = i * 2 + w;

                writersInside.fetch_sub (1, std::memory_order_relaxed);
                lock.exitWrite();
            }
        });
    }

    for (auto& writer : writers)
        writer.join();

    stop = true;

    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ (meetings.load(), 0);
    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_GT (reads.load(), 0);
    EXPECT_GT (refusals.load(), 0);

    for (const auto& loop : writerLoops)
        EXPECT_TRUE (loop.endedSoonAfterItsMinimum());
}
