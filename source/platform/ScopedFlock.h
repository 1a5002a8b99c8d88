#pragma once

#include <juce_core/juce_core.h>

/** A BSD flock on a descriptor of a file that this object opens for itself, held
    while the object exists and released when it is destroyed (or the process ends).

    Unlike POSIX record locks, on which the framework's InterProcessLock is built, a
    flock belongs to the open descriptor, not to the process: a second descriptor of
    the same file in this process is refused as well as one of another process.
    The descriptor is closed on exec, so programs started later never inherit the lock.
*/
class ScopedFlock
{
public:
    enum class Mode
    {
        shared,    // the file is in use: others may share, none may take it exclusively
        exclusive  // no one else holds the file at all
    };

    /** Tries once to lock the file, without waiting. Any thread. */
    ScopedFlock (const juce::File& file, Mode mode);
    ~ScopedFlock();

    /** False when the file could not be opened or someone else holds a lock that
        excludes this one. */
    bool isLocked() const noexcept { return locked; }

private:
    int descriptor = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlock)
};
