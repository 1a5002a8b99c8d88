#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where the samples of a WAV or AIFF file lie, as its chunk headers say, read here
    because the framework's readers neither report nor forgive a length field that
    disagrees with the file.
*/
struct UncompressedLayout
{
    bool isWav = false;
    bool isFloat = false;
    int bitsPerSample = 0;
    int bytesPerFrame = 0;

    juce::int64 dataStart = 0;       // file offset of the first sample byte
    juce::int64 formSizeOffset = 4;  // file offset of the RIFF or FORM size field
    juce::int64 dataSizeOffset = 0;  // file offset of the data chunk's size field

    /** The sample bytes the data chunk's size field claims; nothing for 0 or 0xFFFFFFFF,
        which writers to a pipe leave to mean "length unknown". */
    std::optional<juce::int64> claimedDataBytes;
    bool formSizeUnknown = false;    // the RIFF size field is 0 or 0xFFFFFFFF

    /** Sample bytes from the data chunk's start to the end of the file. */
    juce::int64 bytesToEndOfFile = 0;

    /** Bytes follow the claimed data where no chunk starts: the size field is too small. */
    bool unclaimedBytesFollow = false;

    juce::int64 framesHeld() const { return bytesPerFrame > 0 ? bytesToEndOfFile / bytesPerFrame : 0; }
};

/** The layout of a RIFF WAV or an AIFF file with a data chunk, or nothing for anything
    else (RF64, compressed formats, a damaged header), which the framework's readers judge. */
std::optional<UncompressedLayout> readUncompressedLayout (const juce::File& file);
