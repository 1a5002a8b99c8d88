#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace support
{
/** Runs the message loop until the condition holds or the time is up; returns
    whether it holds. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

/** Runs the message loop until the condition holds, for as long as the work towards it goes
    on: it gives up only when the count that progress() gives has not moved for
    stallMilliseconds. A loaded machine slows each step of that work, not the number of
    steps, so the bound is on one step and not on them all. */
inline bool pumpMessagesWhileProgressing (const std::function<bool()>& condition,
                                          const std::function<size_t()>& progress, int stallMilliseconds)
{
    const auto stall = static_cast<juce::uint32> (stallMilliseconds);
    auto seen = progress();
    auto end = juce::Time::getMillisecondCounter() + stall;

    while (! condition())
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (const auto count = progress(); count != seen)
        {
            seen = count;
            end = now + stall;
        }
        else if (now >= end)
        {
            return false;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

/** Runs the message loop until every message posted before the call has been delivered
    (asynchronous updates and calls, not timers); returns whether they were. */
inline bool deliverPostedMessages()
{
    const auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpMessagesUntil ([delivered] { return *delivered; }, 60000);
}

/** Runs the message loop for the given time. */
inline void pumpMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace support
