#include "support/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__)
 #define ZERNO_LOCK_COUNTER_AVAILABLE 0
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define ZERNO_LOCK_COUNTER_AVAILABLE 0
 #endif
#endif

#ifndef ZERNO_LOCK_COUNTER_AVAILABLE
 #define ZERNO_LOCK_COUNTER_AVAILABLE 1
#endif

namespace
{
// Constant-initialised, so reading it inside a lock needs no thread-local set-up.
thread_local support::LockCounter* currentLockCounter = nullptr;
} // namespace

namespace support
{
LockCounter::LockCounter() noexcept
    : outer (currentLockCounter)
{
    currentLockCounter = this;
}

LockCounter::~LockCounter()
{
    stop();
}

bool LockCounter::isAvailable() noexcept
{
    return ZERNO_LOCK_COUNTER_AVAILABLE != 0;
}

void LockCounter::stop() noexcept
{
    if (! counting)
        return;

    counting = false;
    currentLockCounter = outer;
}

int LockCounter::countLocksInside (const void* object, std::size_t size) const noexcept
{
    const auto* begin = static_cast<const char*> (object);
    auto inside = 0;

    for (int i = 0; i < numPlaces; ++i)
    {
        const auto* mutex = static_cast<const char*> (places[(size_t) i].mutex);

        if (mutex >= begin && mutex < begin + size)
            inside += places[(size_t) i].locks;
    }

    return inside;
}

void LockCounter::countLock (const void* mutex) noexcept
{
    auto* counter = currentLockCounter;

    if (counter == nullptr)
        return;

    ++counter->locks;

    for (int i = 0; i < counter->numPlaces; ++i)
    {
        if (counter->places[(size_t) i].mutex == mutex)
        {
            ++counter->places[(size_t) i].locks;
            return;
        }
    }

    if (counter->numPlaces < maxMutexes)
        counter->places[(size_t) counter->numPlaces++] = { mutex, 1 };
    else
        ++counter->unknownPlaceLocks;
}
} // namespace support

#if ZERNO_LOCK_COUNTER_AVAILABLE
namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);

// The next definitions in the search order: the sanitizer's or the C library's.
MutexFunction findNext (const char* name) noexcept
{
    return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name));
}

MutexFunction nextLock = nullptr;
MutexFunction nextTryLock = nullptr;

// Before the program's own static objects are made, while only one thread runs.
__attribute__ ((constructor (101))) void findNextMutexFunctions()
{
    nextLock = findNext ("pthread_mutex_lock");
    nextTryLock = findNext ("pthread_mutex_trylock");
}
} // namespace

// The program's mutex functions: every lock the program's own code takes passes here.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    support::LockCounter::countLock (mutex);
    return (nextLock != nullptr ? nextLock : findNext ("pthread_mutex_lock")) (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    support::LockCounter::countLock (mutex);
    return (nextTryLock != nullptr ? nextTryLock : findNext ("pthread_mutex_trylock")) (mutex);
}
#endif
