#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where the samples of a WAV, RF64 or AIFF (AIFC) file lie, how they are stored and how
    many frames its header claims, as its chunks say. Read here because the framework's
    readers neither report nor forgive a length field that disagrees with the file: they
    take the last data chunk, a claim wherever its chunk sits, and lose their way in a
    chunk whose size field is wrong. They are handed only what is found here, behind a
    header made from it, so that what was checked is what they read.
*/
struct UncompressedLayout
{
    enum class Form
    {
        wave, // RIFF or RF64
        aiff  // AIFF or AIFC
    };

    Form form = Form::wave;
    juce::MemoryBlock formatChunk; // the fmt or COMM fields as the file gives them

    int channels = 0;
    int bitsPerSample = 0;         // of the container: 12-bit samples are stored as 16, 20-bit as 24
    bool isFloat = false;
    bool littleEndian = true;      // an AIFC "sowt" file's samples; a WAV's always

    juce::int64 dataStart = 0;     // file offset of the first sample byte
    juce::int64 framesHeld = 0;    // whole frames from there to the end of the data chunk or of the file

    /** The frames the header claims: the data chunk's size (RF64: its ds64 size), or the
        AIFF frame count. Nothing for a data size of 0xFFFFFFFF, or 0 with nothing after
        it, which writers to a pipe leave to mean "length unknown". */
    std::optional<juce::int64> claimedFrames;

    /** The RIFF, RF64 or FORM size says "length unknown" (0 or all ones), or sox's AIFF
        marker does: a claim beyond the file is what such a writer left, no damage. */
    bool lengthUnknown = false;

    /** Bytes follow the claimed data where no chunk starts: the size field is too small. */
    bool unclaimedBytesFollow = false;

    /** The file offset of a second data chunk, which is not read. */
    std::optional<juce::int64> laterDataChunk;

    /** The file offset of a second format chunk whose fields differ from the first's, which is not read. */
    std::optional<juce::int64> laterFormatChunk;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }

    /** The frames to analyse: those claimed, or the frames held when fewer. */
    juce::int64 framesToRead() const { return claimedFrames.has_value() ? std::min (*claimedFrames, framesHeld) : framesHeld; }

    /** The header claims more frames than the file holds. */
    bool claimsMoreThanHeld() const { return claimedFrames.has_value() && *claimedFrames > framesHeld; }

    /** A header of the same form that the framework's readers read without surprise: this
        layout's sample format, then one data chunk of framesToRead() frames whose samples
        follow it. */
    juce::MemoryBlock makeCleanHeader() const;
};

/** What the chunk walker made of a file. */
struct ChunkWalk
{
    std::optional<UncompressedLayout> layout; // a WAV, RF64 or AIFF file whose chunks make sense and whose samples can be read
    juce::String damage;                      // why the chunks of such a file make no sense, or empty
    juce::String unreadable;                  // why its samples cannot be read, or empty

    /** Neither: not such a file (a compressed one, or not audio), for the framework to judge. */
    bool isOtherFormat() const { return ! layout.has_value() && damage.isEmpty() && unreadable.isEmpty(); }
};

/** Walks the chunks of a RIFF WAV, RF64 or AIFF/AIFC file from its start. The first format
    and data chunks count, wherever they sit; the walk ends at the end of the file, at a
    data chunk that runs to it, or where no chunk follows once both are found. A file
    without either, or where the walk meets something that is not a chunk before both are
    found, is damaged; one whose samples or frames the framework's readers cannot decode
    is unreadable.
*/
ChunkWalk walkChunks (juce::InputStream& in);
