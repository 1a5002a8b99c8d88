#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** A spin lock of one integer word: taken by exchanging 1 until the old value was 0,
    released by storing 0. No pause, yield or back-off: holders only do a few stores.
    Works with juce::GenericScopedLock and juce::GenericScopedTryLock.
*/
class WordSpinLock
{
public:
    WordSpinLock() = default;

    /** Spins until the lock is taken. On the audio thread only where a bounded spin is allowed. */
    void enter() const noexcept
    {
        while (word.exchange (1, std::memory_order_acquire) != 0)
        {
        }
    }

    /** One attempt; true when the lock was free and is now held. Real-time safe. */
    bool tryEnter() const noexcept { return word.exchange (1, std::memory_order_acquire) == 0; }

    void exit() const noexcept { word.store (0, std::memory_order_release); }

    using ScopedLockType = juce::GenericScopedLock<WordSpinLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<WordSpinLock>;

private:
    mutable std::atomic<std::int32_t> word { 0 };

    JUCE_DECLARE_NON_COPYABLE (WordSpinLock)
};
