#include "UncompressedLayout.h"

#include "FormInterpreter.h"

#include "analysis/audiofile/ChunkIterator.h"
#include "analysis/audiofile/FormatReaderSamples.h"
#include "analysis/audiofile/WaveFormatChunk.h"

#include <algorithm>

namespace
{
// The clean header's chunks: a plain fmt chunk, AIFC's COMM chunk with its compression
// type, RF64's ds64 chunk without a table.
constexpr int wavFormatBytes = 16;
constexpr int aiffFormatBytes = 22;

/** The interpreter of the family the form's 12-byte header names, or none. */
std::unique_ptr<FormInterpreter> makeInterpreter (const juce::uint8* formHeader)
{
    const auto is = [formHeader] (int offset, const char* id) { return std::equal (formHeader + offset, formHeader + offset + 4, id); };

    if ((is (0, "RIFF") || is (0, "RF64")) && is (8, "WAVE"))
        return makeWaveInterpreter (is (0, "RF64"));

    if (is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC")))
        return makeAiffInterpreter();

    return {};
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
        const auto rate = (juce::int32) juce::ByteOrder::littleEndianInt (formatChunk.begin() + 4);
        const auto total = 12 + 8 + (juce::int64) ds64Bytes + 8 + wavFormatBytes + 8 + dataBytes;
        out.write ("RF64", 4);
        out.writeInt (-1);
        out.write ("WAVEds64", 8);
        out.writeInt ((int) ds64Bytes);
        out.writeInt64 (total - 8);
        out.writeInt64 (dataBytes);
        out.writeInt64 (frames);
        out.writeInt (0);
        out.write ("fmt ", 4);
        out.writeInt (wavFormatBytes);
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
        const auto total = 12 + 8 + aiffFormatBytes + 16 + dataBytes;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (total - 8));
        out.write ("AIFCCOMM", 8);
        out.writeIntBigEndian (aiffFormatBytes);
        out.writeShortBigEndian ((short) channels);
        out.writeIntBigEndian ((int) frames);
        out.writeShortBigEndian ((short) bitsPerSample);
        out.write (formatChunk.begin() + 8, 10); // the sample rate, an 80-bit float
        out.write (isFloat ? "fl32" : (littleEndian ? "sowt" : "NONE"), 4);
        out.write ("SSND", 4);
        out.writeIntBigEndian ((int) (juce::uint32) (8 + dataBytes));
        out.writeIntBigEndian (0); // offset
        out.writeIntBigEndian (0); // block size
    }

    return out.getMemoryBlock();
}

ChunkWalk walkChunks (juce::InputStream& source)
{
    juce::uint8 header[12] {};

    if (! source.setPosition (0) || source.read (header, 12) != 12)
        return {};

    const auto interpreter = makeInterpreter (header);

    if (interpreter == nullptr)
        return {};

    const auto damaged = [] (const juce::String& why) { return ChunkWalk { std::nullopt, why, {} }; };
    const auto unreadable = [] (const juce::String& why) { return ChunkWalk { std::nullopt, {}, why }; };

    ChunkIterator chunks (source, std::equal (header, header + 4, "FORM"));
    const auto fileSize = chunks.fileSize();
    UncompressedLayout layout;
    juce::int64 position = 0;

    if (const auto why = interpreter->readPreamble (chunks, header, layout, position); why.isNotEmpty())
        return damaged (why);

    auto formatFound = false, dataFound = false;
    juce::String formatRefusal;                   // why the first format chunk's samples cannot be read
    std::optional<juce::uint64> claimedDataBytes; // by the first data chunk
    juce::int64 dataEnd = 0;                      // where its samples end in the file
    juce::int64 afterData = -1;                   // where the chunk after it starts
    auto nothingAfterData = false;                // no chunk starts there

    while (const auto chunk = chunks.chunkAt (position))
    {
        if (chunk->is (interpreter->dataId()) && ! dataFound)
        {
            dataFound = true;
            const auto data = interpreter->readData (chunks, *chunk);

            if (! data.has_value())
                return damaged ("its " + chunk->describe() + " ends before its samples start");

            // 0 means "unknown" only where nothing else ends the data: a chunk right after
            // its header, or a form size that ends there.
            const auto formEndsHere = interpreter->formEnd().has_value() && *interpreter->formEnd() <= chunk->bodyStart();

            if (data->sizeField == 0 ? formEndsHere || chunks.chunkStartsAt (chunk->bodyStart()) : ! data->sizeUnknown)
                claimedDataBytes = data->sizeField;

            // Compared as room left, so that a claim near 2^64 is not wrapped to a small one.
            const auto room = (juce::uint64) (fileSize - chunk->bodyStart());
            const auto runsToFileEnd = ! claimedDataBytes.has_value() || *claimedDataBytes >= room;
            layout.dataStart = data->samplesStart;
            dataEnd = runsToFileEnd ? fileSize : chunk->bodyStart() + (juce::int64) *claimedDataBytes;

            if (runsToFileEnd)
                break;

            position = afterData = chunks.nextChunkStart (dataEnd, *claimedDataBytes);
            continue;
        }

        if (chunk->is (interpreter->dataId()) && ! layout.laterDataChunk.has_value())
            layout.laterDataChunk = chunk->position;

        if (! chunks.isWhole (*chunk))
        {
            if (formatFound && dataFound)
            {
                nothingAfterData = chunk->position == afterData;
                break;
            }

            return damaged (chunks.describeBreak (*chunk));
        }

        if (chunk->is (interpreter->formatId()))
        {
            const auto minBytes = interpreter->minFormatBytes();

            if (chunk->size < minBytes && ! formatFound)
                return damaged ("its " + chunk->describe() + " is too short: " + juce::String (chunk->size)
                                + " bytes, where " + juce::String (minBytes) + " are needed");

            const auto kept = interpreter->keptFormatBytes (chunk->size);
            juce::MemoryBlock fields (kept, true);

            if (! chunks.readAt (chunk->bodyStart(), fields.getData(), (int) kept))
                break;

            if (formatFound)
            {
                if (fields != layout.formatChunk && ! layout.laterFormatChunk.has_value())
                    layout.laterFormatChunk = chunk->position;
            }
            else
            {
                const auto refusal = interpreter->readFormat (static_cast<const juce::uint8*> (fields.getData()), kept, layout);

                if (refusal.damage.isNotEmpty())
                    return damaged ("its " + chunk->describe() + " " + refusal.damage);

                if (layout.channels == 0 && refusal.unreadable.isEmpty())
                    return damaged ("its " + chunk->describe() + " gives no channels");

                // Said once the walk is over: chunks that make no sense are the first thing wrong.
                formatRefusal = refusal.unreadable.isNotEmpty() ? refusal.unreadable
                                                                : findUnreadableFrames ((juce::uint64) layout.channels, (juce::uint64) layout.bitsPerSample, layout.isFloat);

                layout.formatChunk = std::move (fields);
                formatFound = true;
            }
        }

        position = chunks.nextChunkStart (chunk->end(), chunk->size);
    }

    // Fewer bytes than a chunk header after the data.
    if (position == afterData && position < fileSize && position + 8 > fileSize)
        nothingAfterData = true;

    if (! formatFound)
        return damaged ("it has no " + juce::String (interpreter->formatId()).trim() + " chunk");

    if (! dataFound)
        return damaged ("it has no " + juce::String (interpreter->dataId()) + " chunk");

    if (formatRefusal.isNotEmpty())
        return unreadable (formatRefusal);

    const auto frameBytes = layout.bytesPerFrame();
    layout.framesHeld = std::max<juce::int64> (0, dataEnd - layout.dataStart) / frameBytes;
    layout.unclaimedBytesFollow = nothingAfterData && fileSize - afterData >= frameBytes;
    interpreter->readClaim (layout, claimedDataBytes);

    return { layout, {}, {} };
}
