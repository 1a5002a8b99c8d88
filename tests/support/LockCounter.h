#pragma once

#include <array>
#include <cstddef>

namespace support
{
/** Counts the pthread mutexes locked (or try-locked) by the thread that created it, from
    its construction until stop() or its destruction, and which mutexes they were, so a
    test can prove that audio-thread code takes no lock but the ones it is allowed.

    Works through pthread_mutex_lock and pthread_mutex_trylock, which LockCounter.cpp
    replaces in every test program using this class (they record, then call the library's
    own). Not available under ThreadSanitizer, which must see every lock itself: check
    isAvailable() and skip. Records nothing on the heap, so it can run beside an
    AllocationCounter. Counters nest: the innermost open one counts.
*/
class LockCounter
{
public:
    /** Distinct mutexes told apart; locks of further ones count as unknown places. */
    static constexpr int maxMutexes = 16;

    LockCounter() noexcept;
    ~LockCounter();

    /** False where the mutex functions cannot be replaced (ThreadSanitizer builds). */
    static bool isAvailable() noexcept;

    /** Stops counting (also done by the destructor). Same thread as the constructor. */
    void stop() noexcept;

    int getLocks() const noexcept { return locks; }

    /** Locks of mutexes that lie inside the object of the given address and size. */
    int countLocksInside (const void* object, std::size_t size) const noexcept;

    /** Locks of mutexes that do not lie inside the object of the given address and size
        (an unknown place counts as outside).
    */
    int countLocksOutside (const void* object, std::size_t size) const noexcept { return locks - countLocksInside (object, size); }

    /** Called by the replaced functions. */
    static void countLock (const void* mutex) noexcept;

private:
    struct Place
    {
        const void* mutex = nullptr;
        int locks = 0;
    };

    LockCounter* outer = nullptr;
    bool counting = true;
    int locks = 0;
    int unknownPlaceLocks = 0;
    int numPlaces = 0;
    std::array<Place, maxMutexes> places {};

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;
};
} // namespace support
