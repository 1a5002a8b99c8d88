/*
 * Counts lock-outs in a process-wide atomic that any thread bumps, and on a message-thread timer
 * every 500 ms prints one standard-error line per lock-out not yet printed.
 */
#include "playback/midi/ListLockoutReporter.h"

#include <iostream>

namespace
{
std::atomic<int> lockOutCount { 0 };
int reportedCount = 0; // message thread only
constexpr int reportIntervalMs = 500;
} // namespace

ListLockoutReporter::ListLockoutReporter()
{
    startTimer (reportIntervalMs);
}

ListLockoutReporter::~ListLockoutReporter()
{
    stopTimer();
}

void ListLockoutReporter::noteLockedOut() noexcept
{
    lockOutCount.fetch_add (1, std::memory_order_relaxed);
}

int ListLockoutReporter::getCount() noexcept
{
    return lockOutCount.load (std::memory_order_relaxed);
}

void ListLockoutReporter::flush()
{
    const auto count = getCount();

    // Catches reportedCount up to one snapshot: with 2 reported and 5 counted it prints 3, 4 and
    // 5; lock-outs counted later wait for the next flush.
    while (reportedCount < count)
        std::cerr << "!!!getNextMidiEvents LOCKED OUT : cnt = " << ++reportedCount << std::endl;
}
