#include "UncompressedLayout.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int wavFormatFloat = 3;
constexpr int wavFormatExtensible = 0xfffe;

// The format fields the framework's readers take: 16 bytes of a plain fmt chunk and 40 of
// an extensible one; 18 bytes of a COMM chunk, and 4 more for AIFC's compression type.
constexpr juce::uint32 wavFormatMinBytes = 16, wavFormatMaxBytes = 40;
constexpr juce::uint32 aiffFormatMinBytes = 18, aiffFormatMaxBytes = 22;

// ds64: RIFF size, data size and sample count (64 bits each), table length.
constexpr juce::uint32 ds64Bytes = 28;

// The AIFF reader takes the frame count as a signed 32-bit number, inside a FORM of 32-bit size.
constexpr juce::int64 maxAiffFrames = std::numeric_limits<juce::int32>::max();
constexpr juce::int64 maxAiffDataBytes = 0xffffffffLL - 64;

juce::uint32 readUInt32 (const juce::uint8* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
}

/** A 16-bit field sign-extended to 32 bits, as the framework's readers take it. */
juce::uint32 readSignExtended16 (const juce::uint8* bytes, bool bigEndian)
{
    const auto value = bigEndian ? juce::ByteOrder::bigEndianShort (bytes) : juce::ByteOrder::littleEndianShort (bytes);
    return (juce::uint32) (juce::int32) (juce::int16) value;
}

bool isId (const juce::uint8* bytes, const char* id)
{
    return std::equal (bytes, bytes + 4, id);
}

bool looksLikeChunkId (const juce::uint8* id)
{
    return std::all_of (id, id + 4, [] (juce::uint8 c) { return c >= 0x20 && c < 0x7f; });
}

juce::String idText (const juce::uint8* id)
{
    return "\"" + juce::String (reinterpret_cast<const char*> (id), 4) + "\"";
}

/** 0 and 0xFFFFFFFF: what writers to a pipe leave in a size they cannot know yet. */
bool isUnknownSize (juce::uint64 size, juce::uint64 allOnes)
{
    return size == 0 || size == allOnes;
}

bool readAt (juce::InputStream& in, juce::int64 position, void* destination, int bytes)
{
    return in.setPosition (position) && in.read (destination, bytes) == bytes;
}

/** Takes the fields of a fmt or COMM chunk, counting the frame size as the framework's
    reader of that form does (whose fields these are). */
void readFormat (UncompressedLayout& layout, const juce::uint8* chunk, juce::uint32 size)
{
    if (layout.form == UncompressedLayout::Form::wave)
    {
        auto tag = juce::ByteOrder::littleEndianShort (chunk);

        if (tag == wavFormatExtensible && size >= 26)
            tag = juce::ByteOrder::littleEndianShort (chunk + 24);

        const auto channels = readSignExtended16 (chunk + 2, false);
        const auto rate = (juce::int32) juce::ByteOrder::littleEndianInt (chunk + 4);
        const auto bytesPerSecond = (juce::int32) juce::ByteOrder::littleEndianInt (chunk + 8);
        const auto bits = readSignExtended16 (chunk + 14, false);

        layout.isFloat = tag == wavFormatFloat;
        layout.bitsPerSample = (int) bits;
        layout.bytesPerFrame = bits > 64 ? bytesPerSecond / rate : (int) (channels * bits / 8);
    }
    else
    {
        const auto channels = readSignExtended16 (chunk, true);
        const auto bits = readSignExtended16 (chunk + 6, true);

        layout.isFloat = size >= aiffFormatMaxBytes && (isId (chunk + 18, "fl32") || isId (chunk + 18, "FL32"));
        layout.bitsPerSample = (int) bits;
        layout.bytesPerFrame = (int) ((channels * bits) >> 3);
    }
}
} // namespace

juce::MemoryBlock UncompressedLayout::makeCleanHeader() const
{
    const auto frames = framesToRead();
    const auto dataBytes = frames * bytesPerFrame;
    const auto formatBytes = (int) formatChunk.getSize();
    juce::MemoryOutputStream out;

    if (form == Form::wave)
    {
        // RF64 whatever the length: its 64-bit sizes hold any length the file can.
        const auto total = 12 + 8 + (juce::int64) ds64Bytes + 8 + formatBytes + (formatBytes & 1) + 8 + dataBytes;
        out.write ("RF64", 4);
        out.writeInt (-1);
        out.write ("WAVEds64", 8);
        out.writeInt ((int) ds64Bytes);
        out.writeInt64 (total - 8);
        out.writeInt64 (dataBytes);
        out.writeInt64 (frames);
        out.writeInt (0);
        out.write ("fmt ", 4);
        out.writeInt (formatBytes);
        out << formatChunk;
        out.writeRepeatedByte (0, (size_t) (formatBytes & 1));
        out.write ("data", 4);
        out.writeInt (-1);
    }
    else
    {
        // The COMM fields with the frame count (bytes 2 to 5) set to the frames to read.
        juce::MemoryOutputStream format;
        format.write (formatChunk.getData(), 2);
        format.writeIntBigEndian ((int) frames);
        format.write (static_cast<const char*> (formatChunk.getData()) + 6, formatChunk.getSize() - 6);

        const auto total = 12 + 8 + formatBytes + 16 + dataBytes;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (total - 8));
        out.write (formatBytes >= (int) aiffFormatMaxBytes ? "AIFC" : "AIFF", 4);
        out.write ("COMM", 4);
        out.writeIntBigEndian (formatBytes);
        out << format.getMemoryBlock();
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (8 + dataBytes));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    return out.getMemoryBlock();
}

ChunkWalk walkChunks (juce::InputStream& in)
{
    const auto fileSize = in.getTotalLength();
    juce::uint8 header[12] {};

    if (! readAt (in, 0, header, 12))
        return {};

    const auto isRiff = isId (header, "RIFF") && isId (header + 8, "WAVE");
    const auto isRf64 = isId (header, "RF64") && isId (header + 8, "WAVE");
    const auto isAiff = isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC"));

    if (! (isRiff || isRf64 || isAiff))
        return {};

    const auto damaged = [] (const juce::String& why) { return ChunkWalk { std::nullopt, why }; };
    const auto at = [] (juce::int64 position) { return " at byte " + juce::String (position); };
    const auto bigEndian = isAiff;
    const auto* const formatId = isAiff ? "COMM" : "fmt ";
    const auto* const dataId = isAiff ? "SSND" : "data";

    UncompressedLayout layout;
    layout.form = isAiff ? UncompressedLayout::Form::aiff : UncompressedLayout::Form::wave;
    layout.lengthUnknown = isUnknownSize (readUInt32 (header + 4, bigEndian), 0xffffffffu);
    std::optional<juce::uint64> rf64DataBytes;
    juce::int64 position = 12;

    if (isRf64)
    {
        juce::uint8 ds64[8 + 16] {};

        if (! readAt (in, position, ds64, sizeof (ds64)) || ! isId (ds64, "ds64") || juce::ByteOrder::littleEndianInt (ds64 + 4) < ds64Bytes)
            return damaged ("its RF64 header does not begin with a ds64 chunk");

        const auto size = juce::ByteOrder::littleEndianInt (ds64 + 4);
        layout.lengthUnknown = isUnknownSize (juce::ByteOrder::littleEndianInt64 (ds64 + 8), ~(juce::uint64) 0);
        rf64DataBytes = juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        position += 8 + (juce::int64) size + (size & 1);
    }

    auto formatFound = false, dataFound = false;
    std::optional<juce::uint64> claimedDataBytes; // of a WAV's data chunk
    juce::int64 dataEnd = 0;                      // where the first data chunk's samples end in the file
    juce::int64 afterData = -1;                   // where the chunk after it starts
    auto nothingAfterData = false;                // no chunk starts there

    while (position + 8 <= fileSize)
    {
        juce::uint8 chunk[8] {};

        if (! readAt (in, position, chunk, 8))
            break;

        const auto size = readUInt32 (chunk + 4, bigEndian);
        const auto end = position + 8 + (juce::int64) size;

        if (isId (chunk, dataId) && ! dataFound)
        {
            dataFound = true;
            juce::int64 skipped = 0;

            // An AIFF sound chunk starts with an offset and a block size before its samples.
            if (isAiff)
            {
                juce::uint8 offset[4] {};

                if (position + 16 > fileSize || ! readAt (in, position + 8, offset, 4))
                    return damaged ("its SSND chunk" + at (position) + " ends before its samples start");

                skipped = 8 + (juce::int64) juce::ByteOrder::bigEndianInt (offset);
            }

            // RF64 keeps the data size in ds64 and 0xFFFFFFFF here.
            std::optional<juce::uint64> claimed;

            if (rf64DataBytes.has_value() && size == 0xffffffffu)
            {
                if (! isUnknownSize (*rf64DataBytes, ~(juce::uint64) 0))
                    claimed = *rf64DataBytes;
            }
            else if (! isUnknownSize (size, 0xffffffffu))
            {
                claimed = size;
            }

            const auto fileEnd = (juce::uint64) fileSize;
            const auto claimedEnd = claimed.has_value() ? std::min ((juce::uint64) (position + 8) + *claimed, ~(juce::uint64) 0 / 2) : fileEnd;
            layout.dataStart = position + 8 + skipped;
            dataEnd = (juce::int64) std::min (claimedEnd, fileEnd);

            if (! isAiff)
                claimedDataBytes = claimed;

            // The data runs to the end of the file, or would.
            if (claimedEnd >= fileEnd)
                break;

            position = afterData = dataEnd + (juce::int64) (*claimed & 1);
            continue;
        }

        if (isId (chunk, dataId) && ! layout.laterDataChunk.has_value())
            layout.laterDataChunk = position;

        if (! looksLikeChunkId (chunk) || end > fileSize)
        {
            if (formatFound && dataFound)
            {
                nothingAfterData = position == afterData;
                break;
            }

            return damaged (looksLikeChunkId (chunk) ? "its " + idText (chunk) + " chunk" + at (position) + " runs past the end of the file"
                                                     : "no chunk starts" + at (position) + ", where the one before it ends");
        }

        if (isId (chunk, formatId) && ! formatFound)
        {
            const auto minBytes = isAiff ? aiffFormatMinBytes : wavFormatMinBytes;

            if (size < minBytes)
                return damaged ("its " + idText (chunk) + " chunk" + at (position) + " is too short: " + juce::String (size)
                                + " bytes, where " + juce::String (minBytes) + " are needed");

            // A COMM chunk too short for a compression type is read as plain PCM.
            const auto kept = isAiff ? (size >= aiffFormatMaxBytes ? aiffFormatMaxBytes : aiffFormatMinBytes) : std::min (size, wavFormatMaxBytes);
            layout.formatChunk.setSize (kept, true);

            if (! readAt (in, position + 8, layout.formatChunk.getData(), (int) kept))
                break;

            const auto* fields = static_cast<const juce::uint8*> (layout.formatChunk.getData());

            if (! isAiff && (juce::int32) juce::ByteOrder::littleEndianInt (fields + 4) <= 0)
                return damaged ("its fmt chunk" + at (position) + " gives no sample rate");

            readFormat (layout, fields, kept);
            formatFound = true;
        }

        position = end + (size & 1);
    }

    // Fewer bytes than a chunk header after the data.
    if (position == afterData && position < fileSize && position + 8 > fileSize)
        nothingAfterData = true;

    if (! formatFound)
        return damaged ("it has no " + juce::String (formatId).trim() + " chunk");

    if (! dataFound)
        return damaged ("it has no " + juce::String (dataId) + " chunk");

    if (layout.bytesPerFrame > 0)
    {
        const auto frameBytes = (juce::uint64) layout.bytesPerFrame;
        const auto* fields = static_cast<const juce::uint8*> (layout.formatChunk.getData());

        layout.framesHeld = std::max<juce::int64> (0, dataEnd - layout.dataStart) / layout.bytesPerFrame;
        layout.unclaimedBytesFollow = nothingAfterData && fileSize - afterData >= layout.bytesPerFrame;

        if (isAiff)
        {
            layout.claimedFrames = (juce::int64) juce::ByteOrder::bigEndianInt (fields + 2);
            layout.framesHeld = std::min ({ layout.framesHeld, maxAiffFrames, maxAiffDataBytes / layout.bytesPerFrame });
        }
        else if (claimedDataBytes.has_value())
        {
            layout.claimedFrames = (juce::int64) std::min<juce::uint64> (*claimedDataBytes / frameBytes, (juce::uint64) std::numeric_limits<juce::int64>::max());
        }
    }

    return { layout, {} };
}
