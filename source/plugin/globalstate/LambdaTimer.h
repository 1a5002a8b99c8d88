#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** A timer that calls a stored function. It does not start itself: its owner starts
    and stops it with the framework's timer calls. Message thread.
*/
class LambdaTimer final : public juce::Timer
{
public:
    LambdaTimer() = default;
    explicit LambdaTimer (std::function<void()> function) : callback (std::move (function)) {}

    void setCallback (std::function<void()> function) { callback = std::move (function); }

    void timerCallback() override
    {
        if (callback != nullptr)
            callback();
    }

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LambdaTimer)
};
