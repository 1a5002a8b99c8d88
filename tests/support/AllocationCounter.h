#pragma once

#include <cstddef>

namespace support
{
/** Counts the heap allocations and frees made by the thread that created it, from its
    construction until stop() or its destruction, so a test can prove that code (an audio
    callback, say) neither allocates nor frees.

    Works through the global operator new and delete that AllocationCounter.cpp replaces in
    every test program using this class; they pass everything on to malloc and free, so the
    sanitizers still see each block. Counters nest: the innermost open one counts.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    /** Stops counting (also done by the destructor). Same thread as the constructor. */
    void stop() noexcept;

    int getAllocations() const noexcept { return allocations; }
    int getFrees() const noexcept { return frees; }
    std::size_t getBytesAllocated() const noexcept { return bytes; }

    /** Called by the replaced operators. */
    static void countAllocation (std::size_t size) noexcept;
    static void countFree() noexcept;

private:
    AllocationCounter* outer = nullptr;
    bool counting = true;
    int allocations = 0;
    int frees = 0;
    std::size_t bytes = 0;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
} // namespace support
