/*
 * Counts heap allocations per thread. A thread-local pointer names the innermost open counter:
 * each constructor saves the current one and takes its place, and stop puts the saved one back.
 * countAllocation and countFree add to the current thread's open counter, or do nothing when none
 * is open. The counts come either from sanitizer hooks installed at startup (with wrappers of the
 * aligned C functions under ThreadSanitizer), or, without a sanitizer, from replacements of
 * malloc, free and their relatives that count and then forward to glibc's __libc_ entry points.
 */
#include "support/AllocationCounter.h"

#if defined(__SANITIZE_THREAD__)
 // GCC marks ThreadSanitizer with __SANITIZE_THREAD__, Clang through __has_feature.
 #define ZERNO_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZERNO_THREAD_SANITIZER 1
 #endif
#endif

#ifndef ZERNO_THREAD_SANITIZER
 #define ZERNO_THREAD_SANITIZER 0
#endif

#if ZERNO_THREAD_SANITIZER || defined(__SANITIZE_ADDRESS__)
 // Either sanitizer brings its own allocator, so its hooks are used instead of replacing the C
 // functions.
 #define ZERNO_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define ZERNO_SANITIZER_ALLOCATOR 1
 #endif
#endif

#ifndef ZERNO_SANITIZER_ALLOCATOR
 #define ZERNO_SANITIZER_ALLOCATOR 0
#endif

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>

namespace
{
// Constant-initialised, so reading it inside an allocation needs no thread-local set-up.
thread_local support::AllocationCounter* currentAllocationCounter = nullptr;
} // namespace

namespace support
{
// The counter that was innermost is kept as outer, so stopping this one hands counting back to it.
AllocationCounter::AllocationCounter() noexcept
    : outer (currentAllocationCounter)
{
    currentAllocationCounter = this;
}

AllocationCounter::~AllocationCounter()
{
    stop();
}

// The flag makes a second stop, such as the destructor's after an explicit stop, do nothing.
// Stopping restores the pointer saved at construction, so counters must stop innermost first for
// the chain to stay right.
void AllocationCounter::stop() noexcept
{
    if (! counting)
        return;

    counting = false;
    currentAllocationCounter = outer;
}

// Only the calling thread's counter is touched, and the requested size is added, so a 100-byte
// malloc adds 100 bytes.
void AllocationCounter::countAllocation (std::size_t size) noexcept
{
    if (auto* counter = currentAllocationCounter)
    {
        ++counter->allocations;
        counter->bytes += size;
    }
}

void AllocationCounter::countFree() noexcept
{
    if (auto* counter = currentAllocationCounter)
        ++counter->frees;
}
} // namespace support

#if ZERNO_SANITIZER_ALLOCATOR
//==============================================================================
// The sanitizer's allocator serves every allocation of the process (C functions and
// operator new alike) and calls these hooks for each.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
// The block's address is not needed: only its size is counted.
void countMalloc (const volatile void*, std::size_t size) { support::AllocationCounter::countAllocation (size); }
void countFree (const volatile void*) { support::AllocationCounter::countFree(); }

// Before the program's own static objects are made.
__attribute__ ((constructor (101))) void installAllocationHooks()
{
    // Priority 101 is the earliest one not reserved for the implementation.
    __sanitizer_install_malloc_and_free_hooks (countMalloc, countFree);
}
} // namespace

 #if ZERNO_THREAD_SANITIZER
// ThreadSanitizer does not call the hooks for the C aligned forms: the program's own count
// them and pass on to the next definitions, the sanitizer's.
namespace
{
template <typename Function>
Function findNext (const char* name) noexcept
{
    // RTLD_NEXT finds the next definition after this object in lookup order, the sanitizer's, so
    // the wrapper never calls itself.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using MemalignFunction = void* (*) (std::size_t, std::size_t);
using PosixMemalignFunction = int (*) (void**, std::size_t, std::size_t);
using VallocFunction = void* (*) (std::size_t);

MemalignFunction nextMemalign = nullptr;
MemalignFunction nextAlignedAlloc = nullptr;
PosixMemalignFunction nextPosixMemalign = nullptr;
VallocFunction nextValloc = nullptr;
VallocFunction nextPvalloc = nullptr;

__attribute__ ((constructor (101))) void findNextAlignedFunctions()
{
    nextMemalign = findNext<MemalignFunction> ("memalign");
    nextAlignedAlloc = findNext<MemalignFunction> ("aligned_alloc");
    nextPosixMemalign = findNext<PosixMemalignFunction> ("posix_memalign");
    nextValloc = findNext<VallocFunction> ("valloc");
    nextPvalloc = findNext<VallocFunction> ("pvalloc");
}

// Falls back to a lookup when a call arrives before findNextAlignedFunctions has run, since the
// order among constructors of equal priority is not fixed.
template <typename Function>
Function orFind (Function next, const char* name) noexcept
{
    return next != nullptr ? next : findNext<Function> (name);
}
} // namespace

extern "C"
{
void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    // The count comes before forwarding, so a request that fails is still counted.
    support::AllocationCounter::countAllocation (size);
    return orFind (nextMemalign, "memalign") (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return orFind (nextAlignedAlloc, "aligned_alloc") (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return orFind (nextPosixMemalign, "posix_memalign") (result, alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return orFind (nextValloc, "valloc") (size);
}

void* pvalloc (std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return orFind (nextPvalloc, "pvalloc") (size);
}
} // extern "C"
 #endif

#else
//==============================================================================
// Without a sanitizer the program's C allocation functions replace the C library's (which
// the library's own calls, operator new and loaded modules all reach) and pass on to its
// allocator, so the two can be mixed freely. A reallocation counts as a new block and
// the free of the old one.
extern "C"
{
// glibc's own entry points reach the real allocator without going back through the replacements
// below.
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void* __libc_valloc (std::size_t) noexcept;
void* __libc_pvalloc (std::size_t) noexcept;
void __libc_free (void*) noexcept;

void* malloc (std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    // The product is counted: calloc (4, 16) adds 64 bytes.
    support::AllocationCounter::countAllocation (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* block, std::size_t size) noexcept
{
    // A null block is no free. A null block, or a non-zero size, makes an allocation: realloc (p,
    // 32) counts one free and one 32-byte allocation, while realloc (p, 0) counts only the free.
    if (block != nullptr)
        support::AllocationCounter::countFree();

    if (block == nullptr || size > 0)
        support::AllocationCounter::countAllocation (size);

    return __libc_realloc (block, size);
}

void* reallocarray (void* block, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;

    // When count × size overflows, the call fails with ENOMEM as the C library's reallocarray
    // does, and the block is left as it was.
    if (__builtin_mul_overflow (count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }

    return realloc (block, bytes);
}

void free (void* block) noexcept
{
    // free (nullptr) does nothing, so it is not counted.
    if (block != nullptr)
        support::AllocationCounter::countFree();

    __libc_free (block);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    // Forwarding to memalign counts the block once, there.
    return memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // The alignment must be a power of two no smaller than a pointer: on a 64-bit build 8 and 16
    // pass, 4 and 24 fail. A failure returns the error code, sets no errno and leaves result
    // untouched.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    // Goes through memalign, which counts the allocation.
    auto* block = memalign (alignment, size);

    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

void* valloc (std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size) noexcept
{
    support::AllocationCounter::countAllocation (size);
    return __libc_pvalloc (size);
}
} // extern "C"
#endif
