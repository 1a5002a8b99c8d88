/*
 * Takes one non-blocking flock on a read-only descriptor opened here; closing that descriptor in
 * the destructor releases the lock.
 */
#include "platform/ScopedFlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ScopedFlock::ScopedFlock (const juce::File& file, Mode mode)
    : descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY))
{
    if (descriptor < 0)
        return;

    const auto operation = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int result = 0;

    // Retries only after a signal interrupts the call; a conflicting holder makes it fail at once.
    while ((result = ::flock (descriptor, operation)) != 0 && errno == EINTR)
    {
    }

    locked = result == 0;
}

ScopedFlock::~ScopedFlock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (descriptor >= 0)
        ::close (descriptor);
}
