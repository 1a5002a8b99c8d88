#include "StagedOutputFiles.h"

#include "FileIdentity.h"
#include "SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Writes all the bytes to a path opened with the flags; the errno of the failing step, or 0. */
int writeAll (const juce::File& file, const juce::MemoryBlock& content, int openFlags)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), openFlags | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return errno;

    auto failure = 0;
    const auto* bytes = static_cast<const char*> (content.getData());

    for (size_t done = 0; done < content.getSize() && failure == 0;)
    {
        const auto written = ::write (descriptor, bytes + done, content.getSize() - done);

        if (written > 0)
            done += (size_t) written;
        else if (written < 0 && errno != EINTR)
            failure = errno;
    }

    // A file system may report a full disk only when the file is closed.
    if (::close (descriptor) != 0 && failure == 0 && errno != EINTR)
        failure = errno;

    return failure;
}
} // namespace

bool StagedOutputFiles::stage (const juce::File& target, const juce::MemoryBlock& content)
{
    Output output { target, content, nullptr };

    if (! isSpecialFile (target))
    {
        // Beside the resolved target, so that the move stays on one file system.
        output.staged = std::make_unique<juce::TemporaryFile> (resolveLinks (target), juce::TemporaryFile::useHiddenFile);

        if (const auto failure = writeAll (output.staged->getFile(), content, O_WRONLY | O_CREAT | O_TRUNC); failure != 0)
            return failWithSystemReason (target, failure);
    }

    outputs.push_back (std::move (output));
    return true;
}

bool StagedOutputFiles::commit()
{
    // Writing into a device or a FIFO is what can fail (a full device): done first, so
    // that a failure there leaves the regular files as they were.
    for (const auto& output : outputs)
        if (output.staged == nullptr)
            if (const auto failure = writeAll (output.target, output.content, O_WRONLY); failure != 0)
                return failWithSystemReason (output.target, failure);

    for (const auto& output : outputs)
    {
        if (output.staged == nullptr)
            continue;

        // rename() replaces a file in one step and refuses to replace a folder.
        const auto& staged = *output.staged;

        if (std::rename (staged.getFile().getFullPathName().toRawUTF8(), staged.getTargetFile().getFullPathName().toRawUTF8()) != 0)
            return failWithSystemReason (output.target, errno);
    }

    return true;
}

bool StagedOutputFiles::failWithSystemReason (const juce::File& target, int errorNumber)
{
    error = "cannot write " + target.getFullPathName() + ": " + describeSystemError (errorNumber);
    return false;
}
