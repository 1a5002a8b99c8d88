/*
 * Reads the AIFF and AIFC form into an UncompressedLayout for the FormInterpreter base, using the
 * FORM header, the COMM format chunk and the SSND sound chunk. readPreamble stores the form's end,
 * taken from its size. readData stores the sound chunk's size field, and readClaim later compares
 * it with the COMM frame count kept in layout.formatChunk, so these two calls share state through
 * this object. Compression types other than plain PCM, float or byte-swapped PCM are refused with
 * the type named.
 */
#include "FormInterpreter.h"

#include <algorithm>
#include <limits>

namespace
{
// 18 bytes of a COMM chunk are read, and 4 more for AIFC's compression type.
constexpr juce::uint32 aiffFormatMinBytes = 18, aiffFormatMaxBytes = 22;

// The AIFF reader takes the frame count as a signed 32-bit number, inside a FORM of 32-bit size.
constexpr juce::int64 maxAiffFrames = std::numeric_limits<juce::int32>::max();
constexpr juce::int64 maxAiffDataBytes = 0xffffffffLL - 64;

// sox, writing an AIFF it cannot seek back into, claims this many bytes of samples.
constexpr juce::uint32 soxUnknownAiffBytes = 0x7f000000;

// Compares exactly four bytes, so id must have at least four characters.
bool isId (const juce::uint8* bytes, const char* id)
{
    return std::equal (bytes, bytes + 4, id);
}

class AiffInterpreter final : public FormInterpreter
{
public:
    const char* formatId() const override { return "COMM"; }
    const char* dataId() const override { return "SSND"; }

    juce::String readPreamble (ChunkIterator&, const juce::uint8* formHeader, UncompressedLayout& layout, juce::int64& firstChunk) override
    {
        layout.form = UncompressedLayout::Form::aiff;
        layout.littleEndian = false;
        const auto formSize = juce::ByteOrder::bigEndianInt (formHeader + 4);
        layout.lengthUnknown = isUnknownSize (formSize, 0xffffffffu);

        if (! layout.lengthUnknown)
            end = 8 + (juce::int64) formSize;

        // Chunks start after the FORM ID, its size and the 4-byte form type.
        firstChunk = 12;
        return {};
    }

    std::optional<juce::int64> formEnd() const override { return end; }

    juce::uint32 minFormatBytes() const override { return aiffFormatMinBytes; }

    // A COMM chunk too short for a compression type is plain big-endian PCM.
    juce::uint32 keptFormatBytes (juce::uint32 size) const override { return size >= aiffFormatMaxBytes ? aiffFormatMaxBytes : aiffFormatMinBytes; }

    Refusal readFormat (const juce::uint8* fields, juce::uint32 kept, UncompressedLayout& layout) const override
    {
        if (kept >= aiffFormatMaxBytes)
        {
            // The compression type follows the channel count, frame count, sample size and 10-byte
            // sample rate, which take 18 bytes.
            const auto* type = fields + 18;

            if (isId (type, "fl32") || isId (type, "FL32"))
                layout.isFloat = true;
            else if (isId (type, "sowt"))
                layout.littleEndian = true;
            else if (! isId (type, "NONE") && ! isId (type, "twos"))
                return { {}, "its samples are compressed as \"" + juce::String (reinterpret_cast<const char*> (type), 4) + "\", which the tool does not read" };
        }

        // The channel count is at offset 0 and the sample size at offset 6, both big-endian; the
        // original bit count, not the container size, is what gets checked.
        layout.channels = juce::ByteOrder::bigEndianShort (fields);
        const auto bits = (int) juce::ByteOrder::bigEndianShort (fields + 6);
        layout.bitsPerSample = containerBits (bits);
        return { {}, findUnsupportedSampleSize (bits, layout.isFloat, "AIFF") };
    }

    std::optional<DataChunk> readData (ChunkIterator& chunks, const ChunkIterator::Chunk& chunk) override
    {
        // The sound chunk's samples follow an offset and a block size.
        juce::uint8 offset[4] {};

        // The offset and block size fields need 8 bytes after the body start; a chunk without
        // them, or a failed read, gives no data chunk.
        if (chunk.bodyStart() + 8 > chunks.fileSize() || ! chunks.readAt (chunk.bodyStart(), offset, 4))
            return std::nullopt;

        soundSizeField = chunk.size;
        // Samples begin after those 8 bytes plus the offset: an offset of 0 starts them at body
        // start plus 8. A size of all ones is passed on as unknown.
        return DataChunk { chunk.bodyStart() + 8 + (juce::int64) juce::ByteOrder::bigEndianInt (offset), chunk.size, chunk.size == 0xffffffffu };
    }

    void readClaim (UncompressedLayout& layout, std::optional<juce::uint64>) const override
    {
        const auto frameBytes = (juce::uint32) layout.bytesPerFrame();
        // The frame count sits at COMM bytes 2 to 5.
        const auto claimed = juce::ByteOrder::bigEndianInt (layout.formatChunk.begin() + 2);

        // The length is treated as unknown only when both the frame count and the sound chunk's
        // size match that claim, with the size counting 8 bytes of offset and block size plus the
        // claimed frames times the frame size; otherwise the frame count is taken as stated.
        if (claimed == soxUnknownAiffBytes / frameBytes && soundSizeField == 8 + claimed * frameBytes)
            layout.lengthUnknown = true;
        else
            layout.claimedFrames = (juce::int64) claimed;

        // Whichever bound is smallest wins: for 1-byte frames the signed 32-bit frame limit is
        // tighter, while for 2- and 4-byte frames the byte limit divided by the frame size is.
        layout.framesHeld = std::min ({ layout.framesHeld, maxAiffFrames, maxAiffDataBytes / frameBytes });
    }

private:
    // Left empty when the form's size is unknown.
    std::optional<juce::int64> end;
    juce::uint32 soundSizeField = 0;
};
} // namespace

std::unique_ptr<FormInterpreter> makeAiffInterpreter()
{
    return std::make_unique<AiffInterpreter>();
}
