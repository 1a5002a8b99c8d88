#pragma once

#include "analysis/audiofile/ChunkIterator.h"
#include "UncompressedLayout.h"

#include <memory>
#include <optional>

/** What the chunks of one family of files mean, RIFF/RF64 or AIFF/AIFC: its format and data
    chunks' ids and fields, and the frames its header claims. The chunk walker asks it as it
    meets those chunks; the order of the chunks, their bounds and what the walk makes of
    sizes that disagree with the file are the walker's, alike for both families.
*/
class FormInterpreter
{
public:
    virtual ~FormInterpreter() = default;

    virtual const char* formatId() const = 0;
    virtual const char* dataId() const = 0;

    /** Takes the form's 12-byte header, and what follows it before the first chunk (RF64's
        ds64): sets where the first chunk starts, and returns why the file is damaged, or empty. */
    virtual juce::String readPreamble (ChunkIterator& chunks, const juce::uint8* formHeader, UncompressedLayout& layout, juce::int64& firstChunk) = 0;

    /** Where the form ends by its size field, when it gives one. */
    virtual std::optional<juce::int64> formEnd() const = 0;

    /** The bytes of a format chunk of this size that are read; fewer than minFormatBytes() make the file damaged. */
    virtual juce::uint32 minFormatBytes() const = 0;
    virtual juce::uint32 keptFormatBytes (juce::uint32 size) const = 0;

    struct Refusal
    {
        juce::String damage, unreadable;
    };

    /** Takes the first format chunk's fields into the layout's sample format. */
    virtual Refusal readFormat (const juce::uint8* fields, juce::uint32 kept, UncompressedLayout& layout) const = 0;

    struct DataChunk
    {
        juce::int64 samplesStart = 0;
        juce::uint64 sizeField = 0;  // the bytes from the chunk's body on that it claims (RF64: ds64's)
        bool sizeUnknown = false;    // the field is all ones
    };

    /** Reads the first data chunk's fields; nothing when its samples cannot start within it. */
    virtual std::optional<DataChunk> readData (ChunkIterator& chunks, const ChunkIterator::Chunk& chunk) = 0;

    /** Sets the frames the header claims, once the walk found both chunks: from the data
        chunk's size (nothing when it did not say), or from the format chunk. */
    virtual void readClaim (UncompressedLayout& layout, std::optional<juce::uint64> claimedDataBytes) const = 0;
};

/** 0 and all ones: what writers to a pipe leave in a size they cannot know yet. */
inline bool isUnknownSize (juce::uint64 size, juce::uint64 allOnes)
{
    return size == 0 || size == allOnes;
}

/** Stored in whole bytes, left-justified: 12-bit samples in 16 bits, 20-bit in 24. */
inline int containerBits (int bits)
{
    return (bits + 7) / 8 * 8;
}

/** Why samples of this size cannot be read, or empty, named as the file gives them: the
    framework decodes integers up to 32 bits in their container and floats of 32 only. */
inline juce::String findUnsupportedSampleSize (int bits, bool isFloat, const char* formName)
{
    if (isFloat && bits != 32)
        return juce::String (bits) + "-bit float " + formName + " is not supported (32-bit float is)";

    if (! isFloat && (bits < 1 || bits > 32))
        return juce::String (bits) + "-bit " + formName + " is not supported (up to 32-bit is)";

    return {};
}

std::unique_ptr<FormInterpreter> makeWaveInterpreter (bool isRf64);
std::unique_ptr<FormInterpreter> makeAiffInterpreter();
