/*
 * Replaces every global operator new and delete with malloc-based versions that raise thread-local
 * totals while counting is on. A ScopedAllocationCount records the running totals and the earlier
 * counting flag, turns counting on and reports differences from what it recorded. Its destructor
 * puts the flag back, so a nested scope leaves an outer one still counting. Every delete form ends
 * in release, which also frees aligned blocks, since memory from aligned_alloc is given back with
 * free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// The totals only ever grow and are never reset; each scope reads its count as a difference from
// its own starting values.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t deallocations = 0;

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++allocations;

    // A zero-byte request still gets its own non-null block, as operator new must return one.
    if (size == 0)
        size = 1;

    // aligned_alloc needs the size to be a multiple of the alignment: 10 bytes at an alignment of
    // 64 rounds up to (10 + 63) / 64 * 64 = 64.
    if (alignment > alignof (std::max_align_t))
        return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);

    return std::malloc (size);
}

void release (void* memory) noexcept
{
    // Deleting null does nothing and is not counted as a deallocation.
    if (memory == nullptr)
        return;

    if (counting)
        ++deallocations;

    std::free (memory);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    // Used by the throwing forms only; the nothrow forms call allocate and hand a null result back
    // instead.
    if (auto* memory = allocate (size, alignment))
        return memory;

    throw std::bad_alloc();
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount()
    : allocationsAtStart (allocations), deallocationsAtStart (deallocations), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    // Restoring the earlier flag, rather than clearing it, keeps an enclosing scope on the same
    // thread counting.
    counting = wasCounting;
}

// Includes what any nested scope counted, since every scope on a thread shares the same totals.
std::size_t ScopedAllocationCount::getAllocations() const noexcept { return allocations - allocationsAtStart; }
std::size_t ScopedAllocationCount::getDeallocations() const noexcept { return deallocations - deallocationsAtStart; }

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, static_cast<std::size_t> (a)); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
