#pragma once

#include "playback/midi/TryReadWriteLock.h"

/** Hands the audio-thread renderers a try-read lock on the document controller's
    processing lock, whose write side the controller holds while the host edits the
    document or switches sample access.
*/
class ProcessingLockInterface
{
public:
    virtual ~ProcessingLockInterface() = default;

    /** Audio thread: tries the read side once without waiting (atomics only); check
        isLocked() and skip the block's work when it was not obtained. */
    virtual TryReadWriteLock::ScopedTryRead getProcessingLock() = 0;
};
