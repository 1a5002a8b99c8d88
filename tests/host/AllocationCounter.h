#pragma once

#include <cstddef>

/** Counts the global operator new and delete calls made on the calling thread while a
    ScopedAllocationCount of that thread exists. The host program exports its operators
    (it links with -rdynamic), so a loaded plug-in module's allocations are counted too.
*/
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t getAllocations() const noexcept;
    std::size_t getDeallocations() const noexcept;

private:
    std::size_t allocationsAtStart, deallocationsAtStart;
    bool wasCounting;
};
