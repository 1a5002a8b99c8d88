#include "playback/midi/TryReadWriteLock.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
bool tryRead (const TryReadWriteLock& lock)
{
    return TryReadWriteLock::ScopedTryRead (lock).isLocked();
}

/** Polls until the condition holds or two seconds passed. */
template <typename Condition>
bool becomes (Condition condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    return condition();
}
} // namespace

TEST (TryReadWriteLock, ReadersShareAndAWriterTurnsThemAway)
{
    TryReadWriteLock lock;
    {
        TryReadWriteLock::ScopedTryRead first (lock), second (lock);
        EXPECT_TRUE (first.isLocked());
        EXPECT_TRUE (second.isLocked());
    }

    lock.enterWrite();
    EXPECT_FALSE (tryRead (lock)) << "written";
    lock.exitWrite();
    EXPECT_TRUE (tryRead (lock)) << "free again";
}

// The message thread's side: it waits for readers that are in, and from the moment it
// waits no new reader gets in, so a writer is never kept out by a stream of blocks.
TEST (TryReadWriteLock, AWriterWaitsForTheReadersInsideWhileNewOnesFail)
{
    TryReadWriteLock lock;
    std::atomic<bool> writing { false };
    auto reading = std::make_unique<TryReadWriteLock::ScopedTryRead> (lock);
    ASSERT_TRUE (reading->isLocked());

    std::thread writer ([&]
    {
        lock.enterWrite();
        writing = true;
        lock.exitWrite();
    });

    EXPECT_TRUE (becomes ([&] { return ! tryRead (lock); })) << "the waiting writer turns new readers away";
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (writing) << "a reader is still inside";

    reading.reset();
    writer.join();
    EXPECT_TRUE (writing);
    EXPECT_TRUE (tryRead (lock));
}

// Real-time safe: a reader's attempt, got or refused, locks no mutex and allocates nothing.
TEST (TryReadWriteLock, TryingToReadTakesNoMutexAndAllocatesNothing)
{
    if (! support::LockCounter::isAvailable())
        GTEST_SKIP() << "mutex functions cannot be replaced in this build";

    TryReadWriteLock lock;
    int got = 0, refused = 0;
    support::AllocationCounter allocations;
    support::LockCounter locks;

    for (int i = 0; i < 1000; ++i)
    {
        if (i == 500)
            lock.enterWrite();

        (tryRead (lock) ? got : refused)++;
    }

    lock.exitWrite();
    locks.stop();
    allocations.stop();
    EXPECT_EQ (got, 500);
    EXPECT_EQ (refused, 500);
    EXPECT_EQ (locks.getLocks(), 0);
    EXPECT_EQ (allocations.getAllocations(), 0);
    EXPECT_EQ (allocations.getFrees(), 0);
}
