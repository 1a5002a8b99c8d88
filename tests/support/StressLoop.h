#pragma once

#include <chrono>
#include <optional>

namespace support
{
/** The condition of a stress loop that runs its minimum, then, on a loaded machine, goes on
    until it has seen what it counts, for 30 s at most. A loop that went on to that cap with
    its counts long reached would still pass its checks of the counts, so the test also
    checks that it ended soon after its minimum. One thread per loop. */
class StressLoop
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto cap = std::chrono::seconds (30);

    /** Whether the loop goes on: until its minimum is done, then until its counts are
        reached or the cap is. */
    bool goesOn (bool minimumDone, bool countsReached)
    {
        const auto now = Clock::now();

        if (! minimumDone)
            return true;

        if (! minimumDoneAt)
            minimumDoneAt = now;

        if (! countsReached && now - started < cap)
            return true;

        endedAt = now;
        return false;
    }

    /** After the loop: whether it ended within half the cap of its minimum, a generous bound
        on a loaded machine that a loop going on to the cap would not keep. */
    bool endedSoonAfterItsMinimum() const
    {
        return minimumDoneAt && endedAt && *endedAt - *minimumDoneAt < cap / 2;
    }

private:
    const Clock::time_point started = Clock::now();
    std::optional<Clock::time_point> minimumDoneAt, endedAt;
};
} // namespace support
