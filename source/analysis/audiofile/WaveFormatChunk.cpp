#include "analysis/audiofile/WaveFormatChunk.h"

#include "analysis/audiofile/ChunkIterator.h"

#include <algorithm>

namespace
{
constexpr int wavFormatExtensible = 0xfffe;

// The tail of the extensible sub-format GUIDs whose first two bytes are a format tag.
constexpr juce::uint8 formatGuidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
// Ambisonic (AMBISONIC_B_FORMAT) PCM, which the framework's reader reads as PCM.
constexpr juce::uint8 ambisonicPcmGuid[16] = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

int formatTag (const juce::uint8* fields, juce::uint32 size)
{
    const auto tag = (int) juce::ByteOrder::littleEndianShort (fields);

    if (tag != wavFormatExtensible)
        return tag;

    const auto* guid = fields + 24;

    if (size < wavFormatMaxBytes)
        return -1;

    if (std::equal (guid, guid + 16, ambisonicPcmGuid))
        return wavFormatPcm;

    return std::equal (guid + 2, guid + 16, formatGuidTail) ? (int) juce::ByteOrder::littleEndianShort (guid) : -1;
}
} // namespace

WaveFormatFields readWaveFormatFields (const juce::uint8* fields, juce::uint32 size)
{
    WaveFormatFields format;
    format.tag = formatTag (fields, size);
    format.channels = juce::ByteOrder::littleEndianShort (fields + 2);
    format.sampleRate = (juce::int32) juce::ByteOrder::littleEndianInt (fields + 4);
    format.bitsPerSample = juce::ByteOrder::littleEndianShort (fields + 14);
    return format;
}

std::optional<WaveFormatFields> findWaveFormatOfReader (juce::InputStream& file)
{
    juce::uint8 header[12 + 8 + 16] {};
    const auto headerBytes = file.setPosition (0) ? file.read (header, (int) sizeof (header)) : 0;
    const auto isRf64 = std::equal (header, header + 4, "RF64");

    if (headerBytes < 12 || ! (isRf64 || std::equal (header, header + 4, "RIFF")) || ! std::equal (header + 8, header + 12, "WAVE"))
        return std::nullopt;

    // The reader walks to the end its RIFF or ds64 size gives, always skipping a pad byte,
    // and past an RF64 data chunk by ds64's data size when that is above 0.
    juce::uint64 formEnd = 8 + (juce::uint64) juce::ByteOrder::littleEndianInt (header + 4);
    juce::int64 position = 12, ds64DataBytes = 0;

    if (isRf64)
    {
        const auto size = juce::ByteOrder::littleEndianInt (header + 16);

        if (headerBytes < (int) sizeof (header) || ! std::equal (header + 12, header + 16, "ds64") || size < ds64Bytes)
            return std::nullopt;

        formEnd = 8 + (juce::uint64) juce::ByteOrder::littleEndianInt64 (header + 20);
        ds64DataBytes = (juce::int64) juce::ByteOrder::littleEndianInt64 (header + 28);
        position = 20 + (juce::int64) size + (size & 1);
    }

    ChunkIterator chunks (file, false);
    std::optional<WaveFormatFields> kept;

    while ((juce::uint64) position < formEnd)
    {
        const auto chunk = chunks.chunkAt (position);

        if (! chunk.has_value())
            break;

        const auto bytesLeft = chunks.fileSize() - chunk->bodyStart();

        if (chunk->is ("fmt "))
        {
            // The reader takes its fields from the body whatever the size field says.
            const auto size = (juce::uint32) std::min<juce::int64> (std::clamp (chunk->size, wavFormatMinBytes, wavFormatMaxBytes), bytesLeft);
            juce::uint8 fields[wavFormatMaxBytes] {};
            kept.reset();

            if (size >= wavFormatMinBytes && chunks.readAt (chunk->bodyStart(), fields, (int) size))
                kept = readWaveFormatFields (fields, std::min (chunk->size, size));
        }

        const auto bodyBytes = chunk->is ("data") && isRf64 && ds64DataBytes > 0 ? ds64DataBytes : (juce::int64) chunk->size;

        if (bodyBytes >= bytesLeft)
            break;

        position = chunk->bodyStart() + bodyBytes + (bodyBytes & 1);
    }

    return kept;
}
