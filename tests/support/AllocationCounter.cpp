#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Constant-initialised, so reading it inside operator new needs no thread-local set-up.
thread_local support::AllocationCounter* currentCounter = nullptr;

void* allocate (std::size_t size)
{
    support::AllocationCounter::countAllocation (size);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    support::AllocationCounter::countAllocation (size);
    const auto align = static_cast<std::size_t> (alignment);
    void* p = nullptr;

    if (posix_memalign (&p, align < sizeof (void*) ? sizeof (void*) : align, size == 0 ? 1 : size) == 0)
        return p;

    throw std::bad_alloc();
}

void deallocate (void* p) noexcept
{
    if (p == nullptr)
        return;

    support::AllocationCounter::countFree();
    std::free (p);
}
} // namespace

namespace support
{
AllocationCounter::AllocationCounter() noexcept
    : outer (currentCounter)
{
    currentCounter = this;
}

AllocationCounter::~AllocationCounter()
{
    stop();
}

void AllocationCounter::stop() noexcept
{
    if (! counting)
        return;

    counting = false;
    currentCounter = outer;
}

void AllocationCounter::countAllocation (std::size_t size) noexcept
{
    if (auto* counter = currentCounter)
    {
        ++counter->allocations;
        counter->bytes += size;
    }
}

void AllocationCounter::countFree() noexcept
{
    if (auto* counter = currentCounter)
        ++counter->frees;
}
} // namespace support

// The program's global allocation functions: every form of new and delete.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try { return allocateAligned (size, alignment); } catch (...) { return nullptr; }
}

void operator delete (void* p) noexcept { deallocate (p); }
void operator delete[] (void* p) noexcept { deallocate (p); }
void operator delete (void* p, std::size_t) noexcept { deallocate (p); }
void operator delete[] (void* p, std::size_t) noexcept { deallocate (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { deallocate (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { deallocate (p); }
void operator delete (void* p, std::align_val_t) noexcept { deallocate (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { deallocate (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { deallocate (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { deallocate (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { deallocate (p); }
