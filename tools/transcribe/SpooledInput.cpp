/*
 * Copies a descriptor to its end in 64 KiB blocks into a private temporary file. It stops with a
 * message in error at the first read failure, at the size limit, or at a failed write, and getFile
 * then names the copy.
 */
#include "SpooledInput.h"

#include "SystemError.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace
{
juce::String describeBytes (juce::int64 bytes)
{
    // Whole gigabytes are shown as such, so 2147483648 gives "2 GB"; any other count is given in
    // bytes.
    return bytes % (1024 * 1024 * 1024) == 0 ? juce::String (bytes / (1024 * 1024 * 1024)) + " GB" : juce::String (bytes) + " bytes";
}
} // namespace

SpooledInput::SpooledInput (int descriptor, juce::int64 maxBytes)
{
    const auto folder = PrivateTemporaryFile::getFolder().getFullPathName();

    if (! copy.isOpen())
    {
        error = "no temporary file to keep it in, in " + folder + " (TMPDIR): " + describeSystemError (copy.getErrorNumber());
        return;
    }

    std::vector<char> buffer (1 << 16);
    juce::int64 total = 0;

    for (;;)
    {
        const auto got = ::read (descriptor, buffer.data(), buffer.size());

        if (got == 0)
            return;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            error = describeSystemError (errno);
            return;
        }

        total += got;

        // Checked before appending, so the copy never holds more than maxBytes.
        if (total > maxBytes)
        {
            error = "it holds more than " + describeBytes (maxBytes) + ", the most the tool reads from an input it cannot read twice";
            return;
        }

        if (! copy.append (buffer.data(), (std::size_t) got))
        {
            error = "no room to keep it in " + folder + " (TMPDIR): " + describeSystemError (copy.getErrorNumber());
            return;
        }
    }
}

juce::File SpooledInput::getFile() const
{
    return copy.getPath();
}
