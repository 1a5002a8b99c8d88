#pragma once

#include <cstddef>

namespace support
{
/** Counts the heap allocations and frees made by the thread that created it, from its
    construction until stop() or its destruction, so a test can prove that code (an audio
    callback, say) neither allocates nor frees.

    Sees every block of the process's allocator, whether it comes from operator new or from
    malloc, calloc, realloc or the aligned forms (as the framework's containers and buffers
    use them): under a sanitizer through its allocation hooks, otherwise through the C
    allocation functions that AllocationCounter.cpp replaces in every program using this
    class. A reallocation counts as an allocation and a free. Counters nest: the innermost
    open one counts.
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

    /** Called for every allocation and free of the process. */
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
