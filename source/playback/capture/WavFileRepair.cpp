/*
 * Makes a WAV file's sizes agree with its length. It walks the chunks to "data", cuts the file to
 * whole frames, and rewrites the data chunk's size and the RIFF size. It returns the frame count,
 * or -1 when the file cannot be read, parsed or rewritten.
 */
#include "playback/capture/WavFileRepair.h"

#include <cstring>

namespace
{
constexpr juce::int64 chunkHeaderBytes = 8;

struct DataChunk
{
    juce::int64 sizeFieldPosition = -1;
    juce::int64 dataStart = -1;
    int bytesPerFrame = 0;
};

/** Walks the chunks up to "data"; bytesPerFrame comes from "fmt ". */
DataChunk findDataChunk (juce::FileInputStream& in)
{
    DataChunk found;
    char id[4];

    if (in.read (id, 4) != 4 || std::memcmp (id, "RIFF", 4) != 0)
        return {};

    // The RIFF size is skipped here because it is rewritten from the new length.
    in.readInt();

    if (in.read (id, 4) != 4 || std::memcmp (id, "WAVE", 4) != 0)
        return {};

    while (in.getPosition() + chunkHeaderBytes <= in.getTotalLength())
    {
        const auto chunkStart = in.getPosition();
        in.read (id, 4);
        const auto size = (juce::int64) (juce::uint32) in.readInt();

        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
        {
            // The block align field sits 12 bytes into the fmt body, after the format tag,
            // channels, sample rate and byte rate.
            in.setPosition (chunkStart + chunkHeaderBytes + 12);
            found.bytesPerFrame = (int) (juce::uint16) in.readShort();
        }
        else if (std::memcmp (id, "data", 4) == 0)
        {
            found.sizeFieldPosition = chunkStart + 4;
            found.dataStart = chunkStart + chunkHeaderBytes;
            // The stored data size is ignored: the data is taken to run to the end of the file.
            return found;
        }

        // Chunks are padded to even sizes, so a 5-byte chunk's successor begins 8 + 6 bytes after
        // its start.
        if (! in.setPosition (chunkStart + chunkHeaderBytes + size + (size & 1)))
            return {};
    }

    return {};
}

bool writeUint32At (juce::FileOutputStream& out, juce::int64 position, juce::int64 value)
{
    return out.setPosition (position) && out.writeInt ((int) (juce::uint32) value);
}
} // namespace

juce::int64 fitWavDataToFile (const juce::File& file)
{
    DataChunk chunk;
    juce::int64 fileSize = 0;

    {
        // The input stream closes at the end of this scope, before the file is opened for writing.
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return -1;

        fileSize = in.getTotalLength();
        chunk = findDataChunk (in);
    }

    // A file above 4 GiB cannot have its sizes written in 32-bit fields.
    if (chunk.dataStart < 0 || chunk.bytesPerFrame < 1 || fileSize > 0xffffffffLL)
        return -1;

    // For example, a 1000-byte file with data at 44 and 6 bytes per frame gives 159 frames and 954
    // data bytes, so the file is cut to 998 bytes.
    const auto frames = (fileSize - chunk.dataStart) / chunk.bytesPerFrame;
    const auto dataBytes = frames * chunk.bytesPerFrame;
    const auto padding = dataBytes & 1;
    const auto newSize = chunk.dataStart + dataBytes + padding;

    juce::FileOutputStream out (file);

    if (! out.openedOk()
        || ! out.setPosition (newSize) || out.truncate().failed()
        || ! writeUint32At (out, chunk.sizeFieldPosition, dataBytes)
        || ! writeUint32At (out, 4, newSize - chunkHeaderBytes))
        return -1;

    out.flush();
    return out.getStatus().wasOk() ? frames : -1;
}
