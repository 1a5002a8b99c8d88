/*
 * Makes a file in the temporary folder with mkostemp and unlinks its name at once, so only its
 * descriptor keeps it. Appends go through write() and reads through pread() at given offsets, each
 * retried on EINTR until done or failed. getPath offers the file through /proc/self/fd to code
 * that wants a path.
 */
#include "PrivateTemporaryFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

PrivateTemporaryFile::PrivateTemporaryFile()
{
    auto name = getFolder().getChildFile ("zerno-XXXXXX").getFullPathName().toStdString();
    // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
    descriptor = ::mkostemp (name.data(), O_CLOEXEC);

    if (descriptor < 0)
    {
        errorNumber = errno;
        return;
    }

    // Unnamed at once: the descriptor keeps the file for as long as it is open.
    ::unlink (name.c_str());
}

PrivateTemporaryFile::~PrivateTemporaryFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool PrivateTemporaryFile::append (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    for (std::size_t done = 0; done < size;)
    {
        const auto written = ::write (descriptor, bytes + done, size - done);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            errorNumber = errno;
            return false;
        }

        // write may take fewer bytes than asked, so the loop goes on with the rest.
        done += (std::size_t) written;
    }

    return true;
}

std::int64_t PrivateTemporaryFile::readAt (std::int64_t position, void* destination, std::size_t count) const
{
    auto* bytes = static_cast<char*> (destination);
    std::size_t done = 0;

    while (done < count)
    {
        const auto got = ::pread (descriptor, bytes + done, count - done, (off_t) (position + (std::int64_t) done));

        // A read of 0 is the file's end, and the count so far is returned short.
        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return -1;
        }

        done += (std::size_t) got;
    }

    return (std::int64_t) done;
}

juce::File PrivateTemporaryFile::getPath() const
{
    return juce::File ("/proc/self/fd/" + juce::String (descriptor));
}

juce::File PrivateTemporaryFile::getFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
