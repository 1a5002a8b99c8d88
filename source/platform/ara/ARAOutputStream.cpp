/*
 * Adapts a host archive writer to juce::OutputStream, sending each write to the host at a position
 * the stream keeps itself.
 */
#include "platform/ara/ARAOutputStream.h"

namespace ara
{
ARAOutputStream::ARAOutputStream (ARAArchivingController& controller, ARAHostRef archiveWriter)
    : archivingController (controller), writer (archiveWriter)
{
}

bool ARAOutputStream::write (const void* dataToWrite, size_t numberOfBytes)
{
    // An empty write succeeds without calling the host.
    if (numberOfBytes == 0)
        return true;

    if (! archivingController.writeBytesToArchive (writer, position, (juce::int64) numberOfBytes, dataToWrite))
    {
        writeFailed = true;
        return false;
    }

    position += (juce::int64) numberOfBytes;
    return true;
}

bool ARAOutputStream::setPosition (juce::int64 newPosition)
{
    // A negative position becomes 0; a position past the written end is passed to the host
    // unchanged on the next write.
    position = juce::jmax ((juce::int64) 0, newPosition);
    return true;
}
} // namespace ara
