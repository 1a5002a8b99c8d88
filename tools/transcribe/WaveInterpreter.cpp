/*
 * Interprets the RIFF WAV and RF64 forms for the chunk walker. readPreamble runs first: it reads
 * the form size and, for RF64, the ds64 chunk, and sets where the first chunk starts. Then
 * readFormat fills the layout from the first fmt chunk, readData turns a data chunk's size into a
 * claim, and readClaim converts that claim to frames. The form end and the ds64 data size are kept
 * in the interpreter for those later calls, so readPreamble must come first.
 */
#include "FormInterpreter.h"

#include "analysis/audiofile/WaveFormatChunk.h"

#include <algorithm>
#include <limits>

namespace
{
// sox, writing a WAV it cannot seek back into, claims this many bytes of samples.
constexpr juce::uint64 soxUnknownWavBytes = 0x7ffff000;

class WaveInterpreter final : public FormInterpreter
{
public:
    explicit WaveInterpreter (bool rf64) : isRf64 (rf64) {}

    const char* formatId() const override { return "fmt "; }
    const char* dataId() const override { return "data"; }

    juce::String readPreamble (ChunkIterator& chunks, const juce::uint8* formHeader, UncompressedLayout& layout, juce::int64& firstChunk) override
    {
        layout.form = UncompressedLayout::Form::wave;
        layout.littleEndian = true;
        // The form size sits after the 4-byte id. A plain RIFF form ends 8 bytes past it: a size
        // of 1000 ends the form at 1008.
        const auto formSize = juce::ByteOrder::littleEndianInt (formHeader + 4);
        layout.lengthUnknown = isUnknownSize (formSize, 0xffffffffu);
        firstChunk = 12;

        if (! isRf64)
        {
            if (! layout.lengthUnknown)
                end = 8 + (juce::int64) formSize;

            return {};
        }

        // RF64 keeps its sizes in a ds64 chunk, and all ones where RIFF has them.
        juce::uint8 ds64[8 + 16] {};

        // Reads the chunk header and the first 16 body bytes: the form size at offset 8 and the
        // data size at 16. A body shorter than ds64Bytes is refused.
        if (! chunks.readAt (firstChunk, ds64, sizeof (ds64)) || ! std::equal (ds64, ds64 + 4, "ds64")
            || juce::ByteOrder::littleEndianInt (ds64 + 4) < ds64Bytes)
            return "its RF64 header does not begin with a ds64 chunk";

        const auto size = juce::ByteOrder::littleEndianInt (ds64 + 4);
        layout.lengthUnknown = isUnknownSize (juce::ByteOrder::littleEndianInt64 (ds64 + 8), ~(juce::uint64) 0);
        rf64DataBytes = juce::ByteOrder::littleEndianInt64 (ds64 + 16);
        // Chunk bodies are padded to even length. A ds64 size of 28 puts the next chunk at 12 + 8
        // + 28 = 48, and a size of 29 puts it at 50.
        firstChunk += 8 + (juce::int64) size + (size & 1);
        return {};
    }

    std::optional<juce::int64> formEnd() const override { return end; }

    juce::uint32 minFormatBytes() const override { return wavFormatMinBytes; }
    juce::uint32 keptFormatBytes (juce::uint32 size) const override { return std::min (size, wavFormatMaxBytes); }

    Refusal readFormat (const juce::uint8* fields, juce::uint32 kept, UncompressedLayout& layout) const override
    {
        const auto format = readWaveFormatFields (fields, kept);

        // A missing rate is damage, the Refusal's first string. An unsupported tag below is
        // unreadable, its second.
        if (format.sampleRate <= 0)
            return { "gives no sample rate", {} };

        if (format.tag != wavFormatPcm && format.tag != wavFormatFloat)
            return { {}, "its samples are not PCM or float (WAV format "
                         + (format.tag < 0 ? juce::String ("extensible") : "0x" + juce::String::toHexString (format.tag).paddedLeft ('0', 4))
                         + "), which the tool does not read" };

        layout.channels = format.channels;
        layout.isFloat = format.isFloat();
        layout.bitsPerSample = containerBits (format.bitsPerSample);
        return { {}, findUnsupportedSampleSize (format.bitsPerSample, layout.isFloat, "WAV") };
    }

    std::optional<DataChunk> readData (ChunkIterator&, const ChunkIterator::Chunk& chunk) override
    {
        // A 32-bit size of all ones defers to the ds64 size, and all ones there too leaves the
        // length unknown.
        if (rf64DataBytes.has_value() && chunk.size == 0xffffffffu)
            return DataChunk { chunk.bodyStart(), *rf64DataBytes, *rf64DataBytes == ~(juce::uint64) 0 };

        return DataChunk { chunk.bodyStart(), chunk.size, chunk.size == 0xffffffffu };
    }

    void readClaim (UncompressedLayout& layout, std::optional<juce::uint64> claimedDataBytes) const override
    {
        // A plain RIFF claim of exactly sox's value means the length is unknown, not a claim. Any
        // other claim becomes whole frames, capped at the int64 maximum: 4000 bytes of 16-bit
        // stereo at 4 bytes a frame gives 1000 frames.
        if (! isRf64 && claimedDataBytes == soxUnknownWavBytes)
            layout.lengthUnknown = true;
        else if (claimedDataBytes.has_value())
            layout.claimedFrames = (juce::int64) std::min<juce::uint64> (*claimedDataBytes / (juce::uint64) layout.bytesPerFrame(),
                                                                         (juce::uint64) std::numeric_limits<juce::int64>::max());
    }

private:
    const bool isRf64;
    std::optional<juce::uint64> rf64DataBytes;
    // Set only for a plain RIFF whose form size is known, and empty otherwise.
    std::optional<juce::int64> end;
};
} // namespace

std::unique_ptr<FormInterpreter> makeWaveInterpreter (bool isRf64)
{
    return std::make_unique<WaveInterpreter> (isRf64);
}
