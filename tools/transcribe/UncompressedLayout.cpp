#include "UncompressedLayout.h"

#include <algorithm>

namespace
{
constexpr int wavFormatFloat = 3;
constexpr int wavFormatExtensible = 0xfffe;

juce::uint32 readUInt32 (const juce::uint8* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
}

int readUInt16 (const juce::uint8* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianShort (bytes) : juce::ByteOrder::littleEndianShort (bytes);
}

bool looksLikeChunkId (const juce::uint8* id)
{
    return std::all_of (id, id + 4, [] (juce::uint8 c) { return c >= 0x20 && c < 0x7f; });
}

bool isId (const juce::uint8* bytes, const char* id)
{
    return std::equal (bytes, bytes + 4, id);
}

void readFormat (UncompressedLayout& layout, const juce::uint8* chunk, juce::uint32 size, bool isWav)
{
    if (isWav && size >= 16)
    {
        auto tag = readUInt16 (chunk, false);

        if (tag == wavFormatExtensible && size >= 26)
            tag = readUInt16 (chunk + 24, false);

        layout.isFloat = tag == wavFormatFloat;
        layout.bytesPerFrame = readUInt16 (chunk + 12, false);
        layout.bitsPerSample = readUInt16 (chunk + 14, false);
    }
    else if (! isWav && size >= 18)
    {
        const auto channels = readUInt16 (chunk, true);
        layout.bitsPerSample = readUInt16 (chunk + 6, true);
        layout.bytesPerFrame = channels * ((layout.bitsPerSample + 7) / 8);
    }
}
} // namespace

std::optional<UncompressedLayout> readUncompressedLayout (const juce::File& file)
{
    juce::FileInputStream in (file);
    const auto fileSize = file.getSize();
    juce::uint8 header[12] {};

    if (! in.openedOk() || in.read (header, 12) != 12)
        return std::nullopt;

    UncompressedLayout layout;
    layout.isWav = isId (header, "RIFF") && isId (header + 8, "WAVE");
    const auto isAiff = isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC"));
    const auto bigEndian = isAiff;

    if (! layout.isWav && ! isAiff)
        return std::nullopt;

    const auto formSize = readUInt32 (header + 4, bigEndian);
    layout.formSizeUnknown = formSize == 0 || formSize == 0xffffffffu;

    for (juce::int64 position = 12; position + 8 <= fileSize;)
    {
        juce::uint8 chunkHeader[8];
        in.setPosition (position);

        if (in.read (chunkHeader, 8) != 8)
            break;

        const auto size = readUInt32 (chunkHeader + 4, bigEndian);
        const auto isData = isId (chunkHeader, layout.isWav ? "data" : "SSND");

        if (isId (chunkHeader, layout.isWav ? "fmt " : "COMM"))
        {
            juce::uint8 format[40] {};
            in.read (format, (int) std::min<juce::uint32> (size, sizeof (format)));
            readFormat (layout, format, size, layout.isWav);
        }
        else if (isData)
        {
            // An AIFF sound chunk starts with an offset and a block size before its samples.
            juce::int64 skipped = 0;

            if (isAiff)
            {
                juce::uint8 offset[8] {};
                in.read (offset, 8);
                skipped = 8 + (juce::int64) readUInt32 (offset, true);
            }

            layout.dataSizeOffset = position + 4;
            layout.dataStart = position + 8 + skipped;
            layout.bytesToEndOfFile = std::max<juce::int64> (0, fileSize - layout.dataStart);

            if (size != 0 && size != 0xffffffffu)
                layout.claimedDataBytes = std::max<juce::int64> (0, (juce::int64) size - skipped);

            const auto end = position + 8 + (juce::int64) size + (size & 1);

            if (layout.claimedDataBytes.has_value() && end + 8 <= fileSize)
            {
                juce::uint8 next[8];
                in.setPosition (end);
                const auto nextIsChunk = in.read (next, 8) == 8 && looksLikeChunkId (next)
                                      && end + 8 + (juce::int64) readUInt32 (next + 4, bigEndian) <= fileSize;
                layout.unclaimedBytesFollow = ! nextIsChunk;
            }
            else if (layout.claimedDataBytes.has_value() && fileSize - end >= layout.bytesPerFrame && layout.bytesPerFrame > 0)
            {
                layout.unclaimedBytesFollow = true;
            }

            return layout;
        }

        position += 8 + (juce::int64) size + (size & 1);
    }

    return std::nullopt;
}
