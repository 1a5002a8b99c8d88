#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

/** WAV, RF64 and AIFF files built chunk by chunk, for tests that need headers no writer
    makes: chunks in another order, size fields that disagree with the file, more channels
    than a frame of the framework's readers holds. */
namespace chunkfiles
{
/** One chunk: its id, its size field (the body's size unless given) and its body, padded
    to an even size. */
struct Chunk
{
    const char* id;
    juce::MemoryBlock body;
    std::optional<juce::uint32> sizeField = {};
};

/** A file of one form ("RIFF"/"WAVE", "RF64"/"WAVE", "FORM"/"AIFF"), its sizes big-endian
    for AIFF; the form's size field is what follows it unless given. */
juce::MemoryBlock form (const char* id, const char* type, const std::vector<Chunk>& chunks, std::optional<juce::uint32> sizeField = {});

/** The body of a plain PCM fmt chunk. */
juce::MemoryBlock wavFormat (int channels, int rate, int bitsPerSample);

/** The body of a fmt chunk of any format tag and sample size, each sample taking whole
    bytes (for the byte rate and block align), then the extension given (an extensible
    one's tail). */
juce::MemoryBlock wavFormatFields (int tag, int channels, int rate, int bitsPerSample, int bytesPerSample, const juce::MemoryBlock& extension = {});

/** The body of a fmt chunk whose byte rate is given, and no block align: over 64 bits a
    sample, the framework's WAV reader takes its frame from the byte rate. */
juce::MemoryBlock wavFormatWithByteRate (int tag, int channels, int rate, int bytesPerSecond, int bitsPerSample);

/** The body of an RF64 ds64 chunk (no table). */
juce::MemoryBlock dataSize64 (juce::uint64 riffBytes, juce::uint64 dataBytes, juce::uint64 frames);

/** The body of an AIFF COMM chunk. */
juce::MemoryBlock aiffCommon (int channels, juce::uint32 frames, int bitsPerSample, int rate);

/** The body of an AIFF SSND chunk: offset, block size, that many bytes of padding, the samples. */
juce::MemoryBlock aiffSound (const juce::MemoryBlock& samples, juce::uint32 offset = 0);

/** Mono 16-bit samples of a function of the frame, little- or big-endian. */
juce::MemoryBlock pcm16 (const std::function<float (juce::int64)>& sample, juce::int64 frames, bool bigEndian);

/** Silence: frames of zero bytes, as many bytes a frame as given. */
juce::MemoryBlock silence (juce::int64 frames, int bytesPerFrame);
} // namespace chunkfiles
