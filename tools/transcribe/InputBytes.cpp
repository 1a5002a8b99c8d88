/*
 * Reads input bytes at any position, either from a file descriptor with pread or from a block of
 * memory.
 */
#include "InputBytes.h"

#include "SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileBytes::FileBytes (const juce::File& file)
    : descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
{
    struct stat info {};

    // A failed open or fstat leaves error set and size at 0.
    if (descriptor < 0 || ::fstat (descriptor, &info) != 0)
        error = describeSystemError (errno);
    else
        size = (std::int64_t) info.st_size;
}

FileBytes::~FileBytes()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

int FileBytes::readAt (std::int64_t position, std::uint8_t* destination, int count)
{
    for (;;)
    {
        const auto got = ::pread (descriptor, destination, (size_t) std::max (0, count), (off_t) position);

        // Retries only when a signal interrupted the read, and pread may return fewer bytes than
        // asked.
        if (got >= 0 || errno != EINTR)
            return (int) got;
    }
}

MemoryBytes::MemoryBytes (const void* bytes, std::size_t byteCount)
    : data (static_cast<const std::uint8_t*> (bytes)), size (byteCount)
{
}

int MemoryBytes::readAt (std::int64_t position, std::uint8_t* destination, int count)
{
    // Bad arguments are reported like a system read failure.
    if (position < 0 || count < 0)
        return -1;

    if ((std::uint64_t) position >= size)
        return 0;

    // Copies no more than remains: with size 10, position 8 and count 4, it copies 2 bytes.
    const auto copied = (std::size_t) std::min<std::uint64_t> ((std::uint64_t) count, size - (std::uint64_t) position);
    std::memcpy (destination, data + position, copied);
    return (int) copied;
}
