#include "UncompressedLayout.h"

#include "analysis/algorithm/FormatReaderSamples.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int wavFormatPcm = 1;
constexpr int wavFormatFloat = 3;
constexpr int wavFormatExtensible = 0xfffe;

// The format fields read: 16 bytes of a plain fmt chunk and 40 of an extensible one; 18
// bytes of a COMM chunk, and 4 more for AIFC's compression type.
constexpr juce::uint32 wavFormatMinBytes = 16, wavFormatMaxBytes = 40;
constexpr juce::uint32 aiffFormatMinBytes = 18, aiffFormatMaxBytes = 22;

// ds64: RIFF size, data size and sample count (64 bits each), table length.
constexpr juce::uint32 ds64Bytes = 28;

// The AIFF reader takes the frame count as a signed 32-bit number, inside a FORM of 32-bit size.
constexpr juce::int64 maxAiffFrames = std::numeric_limits<juce::int32>::max();
constexpr juce::int64 maxAiffDataBytes = 0xffffffffLL - 64;

// sox, writing an AIFF it cannot seek back into, claims this many bytes of samples.
constexpr juce::uint32 soxUnknownAiffBytes = 0x7f000000;

// The tail of the extensible sub-format GUIDs whose first two bytes are a format tag.
constexpr juce::uint8 formatGuidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
// Ambisonic (AMBISONIC_B_FORMAT) PCM, which the framework's reader reads as PCM.
constexpr juce::uint8 ambisonicPcmGuid[16] = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

juce::uint32 readUInt32 (const juce::uint8* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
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

/** 0 and all ones: what writers to a pipe leave in a size they cannot know yet. */
bool isUnknownSize (juce::uint64 size, juce::uint64 allOnes)
{
    return size == 0 || size == allOnes;
}

bool readAt (juce::InputStream& in, juce::int64 position, void* destination, int bytes)
{
    return in.setPosition (position) && in.read (destination, bytes) == bytes;
}

/** A chunk header with an id and a body inside the file starts there. */
bool chunkStartsAt (juce::InputStream& in, juce::int64 position, bool bigEndian)
{
    juce::uint8 chunk[8] {};
    return readAt (in, position, chunk, 8) && looksLikeChunkId (chunk)
        && position + 8 + (juce::int64) readUInt32 (chunk + 4, bigEndian) <= in.getTotalLength();
}

/** Where the chunk after one ending at `end` starts: a byte further when its size is odd,
    unless the writer left that pad byte out and the next chunk starts right there. */
juce::int64 nextChunkStart (juce::InputStream& in, juce::int64 end, juce::uint64 size, bool bigEndian)
{
    if ((size & 1) == 0)
        return end;

    return ! chunkStartsAt (in, end + 1, bigEndian) && chunkStartsAt (in, end, bigEndian) ? end : end + 1;
}

/** Stored in whole bytes, left-justified: 12-bit samples in 16 bits, 20-bit in 24. */
int containerBits (int bits)
{
    return (bits + 7) / 8 * 8;
}

/** Why samples of this size cannot be read, or empty, named as the file gives them. */
juce::String findUnsupportedSampleSize (int bits, bool isFloat, const char* formName)
{
    if (isFloat && bits != 32)
        return juce::String (bits) + "-bit float " + formName + " is not supported (32-bit float is)";

    if (! isFloat && (bits < 1 || bits > 32))
        return juce::String (bits) + "-bit " + formName + " is not supported (up to 32-bit is)";

    return {};
}

/** Takes the sample format of a fmt chunk; why it cannot be read, or empty. */
juce::String readWaveFormat (UncompressedLayout& layout, const juce::uint8* chunk, juce::uint32 size)
{
    auto tag = (int) juce::ByteOrder::littleEndianShort (chunk);

    if (tag == wavFormatExtensible)
    {
        const auto* guid = chunk + 24;
        const auto isTagGuid = size >= wavFormatMaxBytes && std::equal (guid + 2, guid + 16, formatGuidTail);

        if (size >= wavFormatMaxBytes && std::equal (guid, guid + 16, ambisonicPcmGuid))
            tag = wavFormatPcm;
        else
            tag = isTagGuid ? (int) juce::ByteOrder::littleEndianShort (guid) : -1;
    }

    if (tag != wavFormatPcm && tag != wavFormatFloat)
        return "its samples are not PCM or float (WAV format "
             + (tag < 0 ? juce::String ("extensible") : "0x" + juce::String::toHexString (tag).paddedLeft ('0', 4)) + "), which the tool does not read";

    layout.channels = juce::ByteOrder::littleEndianShort (chunk + 2);
    layout.isFloat = tag == wavFormatFloat;
    const auto bits = (int) juce::ByteOrder::littleEndianShort (chunk + 14);
    layout.bitsPerSample = containerBits (bits);
    return findUnsupportedSampleSize (bits, layout.isFloat, "WAV");
}

/** Takes the sample format of a COMM chunk (with its compression type when it has room
    for one); why it cannot be read, or empty. */
juce::String readAiffFormat (UncompressedLayout& layout, const juce::uint8* chunk, juce::uint32 size)
{
    if (size >= aiffFormatMaxBytes)
    {
        const auto* type = chunk + 18;

        if (isId (type, "fl32") || isId (type, "FL32"))
            layout.isFloat = true;
        else if (isId (type, "sowt"))
            layout.littleEndian = true;
        else if (! isId (type, "NONE") && ! isId (type, "twos"))
            return "its samples are compressed as " + idText (type) + ", which the tool does not read";
    }

    layout.channels = juce::ByteOrder::bigEndianShort (chunk);
    const auto bits = (int) juce::ByteOrder::bigEndianShort (chunk + 6);
    layout.bitsPerSample = containerBits (bits);
    return findUnsupportedSampleSize (bits, layout.isFloat, "AIFF");
}

void writeAiffCompression (juce::MemoryOutputStream& out, const UncompressedLayout& layout)
{
    out.write (layout.isFloat ? "fl32" : (layout.littleEndian ? "sowt" : "NONE"), 4);
}
} // namespace

juce::MemoryBlock UncompressedLayout::makeCleanHeader() const
{
    const auto frames = framesToRead();
    const auto frameBytes = bytesPerFrame();
    const auto dataBytes = frames * frameBytes;
    juce::MemoryOutputStream out;

    if (form == Form::wave)
    {
        // RF64 whatever the length: its 64-bit sizes hold any length the file can. A plain
        // fmt chunk: the framework's reader makes nothing of an extensible one's mask
        // that the analysis needs.
        constexpr int formatBytes = (int) wavFormatMinBytes;
        const auto rate = (juce::int32) juce::ByteOrder::littleEndianInt (formatChunk.begin() + 4);
        const auto total = 12 + 8 + (juce::int64) ds64Bytes + 8 + formatBytes + 8 + dataBytes;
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
        out.writeShort ((short) (isFloat ? wavFormatFloat : wavFormatPcm));
        out.writeShort ((short) channels);
        out.writeInt (rate);
        out.writeInt ((int) ((juce::uint32) rate * (juce::uint32) frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) bitsPerSample);
        out.write ("data", 4);
        out.writeInt (-1);
    }
    else
    {
        // AIFC, its compression type saying how the samples are stored.
        constexpr int formatBytes = (int) aiffFormatMaxBytes;
        const auto total = 12 + 8 + formatBytes + 16 + dataBytes;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (total - 8));
        out.write ("AIFCCOMM", 8);
        out.writeIntBigEndian (formatBytes);
        out.writeShortBigEndian ((short) channels);
        out.writeIntBigEndian ((int) frames);
        out.writeShortBigEndian ((short) bitsPerSample);
        out.write (formatChunk.begin() + 8, 10); // the sample rate, an 80-bit float
        writeAiffCompression (out, *this);
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (8 + dataBytes));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    return out.getMemoryBlock();
}

ChunkWalk walkChunks (juce::InputStream& source)
{
    // Chunk headers are a few bytes each, and a file may hold millions of them.
    juce::BufferedInputStream in (source, 1 << 16);
    const auto fileSize = in.getTotalLength();
    juce::uint8 header[12] {};

    if (! readAt (in, 0, header, 12))
        return {};

    const auto isRiff = isId (header, "RIFF") && isId (header + 8, "WAVE");
    const auto isRf64 = isId (header, "RF64") && isId (header + 8, "WAVE");
    const auto isAiff = isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC"));

    if (! (isRiff || isRf64 || isAiff))
        return {};

    const auto damaged = [] (const juce::String& why) { return ChunkWalk { std::nullopt, why, {} }; };
    const auto unreadable = [] (const juce::String& why) { return ChunkWalk { std::nullopt, {}, why }; };
    const auto at = [] (juce::int64 position) { return " at byte " + juce::String (position); };
    const auto bigEndian = isAiff;
    const auto* const formatId = isAiff ? "COMM" : "fmt ";
    const auto* const dataId = isAiff ? "SSND" : "data";

    UncompressedLayout layout;
    layout.form = isAiff ? UncompressedLayout::Form::aiff : UncompressedLayout::Form::wave;
    layout.littleEndian = ! isAiff;
    const auto formSize = readUInt32 (header + 4, bigEndian);
    layout.lengthUnknown = isUnknownSize (formSize, 0xffffffffu);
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
    juce::uint32 soundSizeField = 0;              // of an AIFF's SSND chunk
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
            soundSizeField = size;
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
            const auto allOnes = rf64DataBytes.has_value() && size == 0xffffffffu ? ~(juce::uint64) 0 : (juce::uint64) 0xffffffffu;
            const auto sizeField = allOnes == 0xffffffffu ? (juce::uint64) size : *rf64DataBytes;
            std::optional<juce::uint64> claimed;

            // 0 means "unknown" only where nothing else ends the data: a chunk right after
            // its header, or a form size that ends there.
            const auto formEndsHere = ! layout.lengthUnknown && ! isRf64 && 8 + (juce::int64) formSize <= position + 8;

            if (sizeField == 0 ? formEndsHere || chunkStartsAt (in, position + 8, bigEndian) : sizeField != allOnes)
                claimed = sizeField;

            // Compared as room left, so that a claim near 2^64 is not wrapped to a small one.
            const auto room = (juce::uint64) (fileSize - (position + 8));
            const auto runsToFileEnd = ! claimed.has_value() || *claimed >= room;
            layout.dataStart = position + 8 + skipped;
            dataEnd = runsToFileEnd ? fileSize : position + 8 + (juce::int64) *claimed;

            if (! isAiff)
                claimedDataBytes = claimed;

            // The data runs to the end of the file, or would.
            if (runsToFileEnd)
                break;

            position = afterData = nextChunkStart (in, dataEnd, *claimed, bigEndian);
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

        if (isId (chunk, formatId))
        {
            const auto minBytes = isAiff ? aiffFormatMinBytes : wavFormatMinBytes;

            if (size < minBytes && ! formatFound)
                return damaged ("its " + idText (chunk) + " chunk" + at (position) + " is too short: " + juce::String (size)
                                + " bytes, where " + juce::String (minBytes) + " are needed");

            // A COMM chunk too short for a compression type is read as plain PCM.
            const auto kept = isAiff ? (size >= aiffFormatMaxBytes ? aiffFormatMaxBytes : aiffFormatMinBytes) : std::min (size, wavFormatMaxBytes);
            juce::MemoryBlock fields (kept, true);

            if (! readAt (in, position + 8, fields.getData(), (int) kept))
                break;

            if (formatFound)
            {
                if (fields != layout.formatChunk && ! layout.laterFormatChunk.has_value())
                    layout.laterFormatChunk = position;
            }
            else
            {
                const auto* bytes = static_cast<const juce::uint8*> (fields.getData());

                if (! isAiff && (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4) <= 0)
                    return damaged ("its fmt chunk" + at (position) + " gives no sample rate");

                if (const auto why = isAiff ? readAiffFormat (layout, bytes, kept) : readWaveFormat (layout, bytes, kept); why.isNotEmpty())
                    return unreadable (why);

                if (layout.channels == 0)
                    return damaged ("its " + idText (chunk) + " chunk" + at (position) + " gives no channels");

                if (const auto why = findUnreadableFrames ((juce::uint64) layout.channels, (juce::uint64) layout.bitsPerSample, layout.isFloat); why.isNotEmpty())
                    return unreadable (why);

                layout.formatChunk = std::move (fields);
                formatFound = true;
            }
        }

        position = nextChunkStart (in, end, size, bigEndian);
    }

    // Fewer bytes than a chunk header after the data.
    if (position == afterData && position < fileSize && position + 8 > fileSize)
        nothingAfterData = true;

    if (! formatFound)
        return damaged ("it has no " + juce::String (formatId).trim() + " chunk");

    if (! dataFound)
        return damaged ("it has no " + juce::String (dataId) + " chunk");

    const auto frameBytes = layout.bytesPerFrame();
    const auto* fields = static_cast<const juce::uint8*> (layout.formatChunk.getData());

    layout.framesHeld = std::max<juce::int64> (0, dataEnd - layout.dataStart) / frameBytes;
    layout.unclaimedBytesFollow = nothingAfterData && fileSize - afterData >= frameBytes;

    if (isAiff)
    {
        const auto claimed = juce::ByteOrder::bigEndianInt (fields + 2);
        const auto soxMarker = claimed == soxUnknownAiffBytes / (juce::uint32) frameBytes
                            && soundSizeField == 8 + claimed * (juce::uint32) frameBytes;

        if (soxMarker)
            layout.lengthUnknown = true;
        else
            layout.claimedFrames = (juce::int64) claimed;

        layout.framesHeld = std::min ({ layout.framesHeld, maxAiffFrames, maxAiffDataBytes / frameBytes });
    }
    else if (claimedDataBytes.has_value())
    {
        layout.claimedFrames = (juce::int64) std::min<juce::uint64> (*claimedDataBytes / (juce::uint64) frameBytes, (juce::uint64) std::numeric_limits<juce::int64>::max());
    }

    return { layout, {}, {} };
}
