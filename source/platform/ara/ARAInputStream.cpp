/*
 * Adapts a host archive reader to juce::InputStream: the archive size is asked for once at
 * construction (a negative size becomes zero), and each read fetches bytes from the host at the
 * position the stream keeps itself.
 */
#include "platform/ara/ARAInputStream.h"

namespace ara
{
ARAInputStream::ARAInputStream (ARAArchivingController& controller, ARAHostRef archiveReader)
    : archivingController (controller),
      reader (archiveReader),
      size (juce::jmax ((juce::int64) 0, controller.getArchiveSize (archiveReader)))
{
}

int ARAInputStream::read (void* destBuffer, int maxBytesToRead)
{
    // With size 100 and position 90, a request for 64 bytes reads 10; a negative request reads
    // none.
    const auto count = (int) juce::jlimit ((juce::int64) 0, size - position, (juce::int64) juce::jmax (0, maxBytesToRead));

    if (count == 0)
        return 0;

    if (! archivingController.readBytesFromArchive (reader, position, count, destBuffer))
    {
        // Callers see zeros rather than whatever the host left in the buffer.
        std::memset (destBuffer, 0, (size_t) count);
        readFailed = true;
        return 0;
    }

    position += count;
    return count;
}

bool ARAInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, size, newPosition);
    return true;
}
} // namespace ara
