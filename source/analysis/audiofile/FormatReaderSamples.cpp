/*
 * Reads samples through a framework reader and judges, before any read, whether its frames can be
 * read. findUnreadableFrames checks the sample type and size first, then findOversizedFrame checks
 * the frame's byte count. The reader-only overload chooses between them by format name. The stream
 * overload first judges the fmt chunk the WAV reader keeps. An empty string means no problem was
 * found.
 */
#include "analysis/audiofile/FormatReaderSamples.h"

#include "analysis/audiofile/WaveFormatChunk.h"

bool readFormatReaderSamples (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numSamples,
                              float* const* channelBuffers)
{
    // The reader takes an int count, so a larger count is refused rather than truncated.
    if (startSample < 0 || numSamples < 0 || numSamples > std::numeric_limits<int>::max())
        return false;

    return reader.read (channelBuffers, (int) reader.numChannels, startSample, (int) numSamples);
}

namespace
{
juce::String findOversizedFrame (juce::uint64 channels, juce::uint64 bits)
{
    // The frame size as those readers count it: whole bytes of all channels' bits.
    if (bits == 0 || channels * bits / 8 <= (juce::uint64) maxFrameBytesReadInOneStep)
        return {};

    const auto sampleSize = juce::String (bits) + "-bit audio";
    // The largest channel count whose truncated frame size still fits: for 32 bits, (46080 + 7) /
    // 32 = 1440.
    const auto mostChannels = ((juce::uint64) maxFrameBytesReadInOneStep * 8 + 7) / bits;

    return juce::String (channels) + " channels of " + sampleSize + "; at most " + juce::String (mostChannels)
         + " channels of " + sampleSize + " can be read";
}

bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    return name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
}
} // namespace

juce::String findUnreadableFrames (juce::uint64 channels, juce::uint64 bitsPerSample, bool isFloat)
{
    // Checked before the integer sizes, since a 16-bit float would otherwise pass as a supported
    // size.
    if (isFloat && bitsPerSample != 32)
        return juce::String (bitsPerSample) + "-bit float samples cannot be read (32-bit float can)";

    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        return juce::String (bitsPerSample) + "-bit samples cannot be read (8, 16, 24 and 32-bit can)";

    return findOversizedFrame (channels, bitsPerSample);
}

juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader)
{
    // The WAV reader takes a sample size over 64 bits as the byte rate's frame spread over
    // the channels, whatever the channels hold: only the sizes it decodes are safe to read.
    if (isUncompressed (reader))
        return findUnreadableFrames (reader.numChannels, reader.bitsPerSample, reader.usesFloatingPointData);

    return findOversizedFrame (reader.numChannels, reader.bitsPerSample);
}

juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader, juce::InputStream& file)
{
    // Only a problem found in the file's own fields returns early; a file that is not WAV, or
    // whose fields pass, falls through to the reader's values.
    if (const auto format = findWaveFormatOfReader (file))
        if (const auto problem = findUnreadableFrames ((juce::uint64) format->channels, (juce::uint64) format->bitsPerSample, format->isFloat()); problem.isNotEmpty())
            return problem;

    return findUnreadableFrameSize (reader);
}
