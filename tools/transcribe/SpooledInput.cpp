#include "SpooledInput.h"

#include "SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
juce::String describeBytes (juce::int64 bytes)
{
    return bytes % (1024 * 1024 * 1024) == 0 ? juce::String (bytes / (1024 * 1024 * 1024)) + " GB" : juce::String (bytes) + " bytes";
}
} // namespace

SpooledInput::SpooledInput (int descriptor, juce::int64 maxBytes)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto name = folder.getChildFile ("zerno-input-XXXXXX").getFullPathName().toStdString();
    copy = ::mkostemp (name.data(), O_CLOEXEC);

    if (copy < 0)
    {
        error = "no temporary file to keep it in, in " + folder.getFullPathName() + " (TMPDIR): " + describeSystemError (errno);
        return;
    }

    // Unnamed at once: the descriptor keeps the file for as long as it is open.
    ::unlink (name.c_str());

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

        if (total > maxBytes)
        {
            error = "it holds more than " + describeBytes (maxBytes) + ", the most the tool reads from an input it cannot read twice";
            return;
        }

        for (ssize_t done = 0; done < got;)
        {
            const auto written = ::write (copy, buffer.data() + done, (size_t) (got - done));

            if (written < 0 && errno != EINTR)
            {
                error = "no room to keep it in " + folder.getFullPathName() + " (TMPDIR): " + describeSystemError (errno);
                return;
            }

            done += std::max<ssize_t> (0, written);
        }
    }
}

SpooledInput::~SpooledInput()
{
    if (copy >= 0)
        ::close (copy);
}

juce::File SpooledInput::getFile() const
{
    return juce::File ("/proc/self/fd/" + juce::String (copy));
}
