#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <thread>

/** A read-write lock whose readers only ever try: one atomic word holds the writer's flag
    and the number of readers. An attempt to read is one atomic add (and one subtract when
    it fails), so a reader on the audio thread never waits, never locks a mutex and never
    allocates. A writer raises its flag, which turns new readers away, then yields until
    the readers that came before it have left; writers wait for each other too.

    Not re-entrant: a thread that holds the write side fails to read.
*/
class TryReadWriteLock
{
public:
    TryReadWriteLock() = default;

    /** One attempt, never waiting; true when the read side is now held. Real-time safe. */
    bool tryEnterRead() const noexcept
    {
        if ((state.fetch_add (1, std::memory_order_acquire) & writerFlag) == 0)
            return true;

        state.fetch_sub (1, std::memory_order_relaxed);
        return false;
    }

    void exitRead() const noexcept { state.fetch_sub (1, std::memory_order_release); }

    /** Waits until no other writer and no reader holds the lock. Not for the audio thread. */
    void enterWrite() const noexcept
    {
        while ((state.fetch_or (writerFlag, std::memory_order_acquire) & writerFlag) != 0)
            std::this_thread::yield();

        while ((state.load (std::memory_order_acquire) & readerMask) != 0)
            std::this_thread::yield();
    }

    void exitWrite() const noexcept { state.fetch_and (readerMask, std::memory_order_release); }

    /** Tries the read side once on construction and releases it on destruction if it got it. */
    class ScopedTryRead
    {
    public:
        explicit ScopedTryRead (const TryReadWriteLock& lockToTry) noexcept
            : lock (lockToTry), locked (lockToTry.tryEnterRead())
        {
        }

        ~ScopedTryRead()
        {
            if (locked)
                lock.exitRead();
        }

        bool isLocked() const noexcept { return locked; }

    private:
        const TryReadWriteLock& lock;
        const bool locked;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryRead)
        JUCE_DECLARE_NON_MOVEABLE (ScopedTryRead)
    };

private:
    static constexpr std::uint32_t writerFlag = 0x80000000u;
    static constexpr std::uint32_t readerMask = writerFlag - 1;

    mutable std::atomic<std::uint32_t> state { 0 };

    JUCE_DECLARE_NON_COPYABLE (TryReadWriteLock)
};
