/*
 * Hands out one shared sample-reading thread: a spin-locked weak pointer returns the running
 * instance while any holder keeps it, and otherwise a new high-priority thread is started.
 */
#include "playback/renderers/SharedTimeSliceThread.h"

#include "playback/midi/WordSpinLock.h"

namespace
{
struct Holder
{
    WordSpinLock lock;
    std::weak_ptr<SharedTimeSliceThread> thread;
};

Holder& getHolder()
{
    static Holder holder;
    return holder;
}
} // namespace

SharedTimeSliceThread::SharedTimeSliceThread()
    : juce::TimeSliceThread (threadName)
{
}

SharedTimeSliceThread::~SharedTimeSliceThread()
{
    stopThread (4000);
}

std::shared_ptr<SharedTimeSliceThread> SharedTimeSliceThread::getInstance()
{
    auto& holder = getHolder();
    const WordSpinLock::ScopedLockType locked (holder.lock);

    if (auto existing = holder.thread.lock())
        return existing;

    // The constructor is private, so make_shared cannot reach it and the pointer is built from
    // new.
    std::shared_ptr<SharedTimeSliceThread> made (new SharedTimeSliceThread());
    made->startThread (juce::Thread::Priority::high);
    holder.thread = made;
    return made;
}
