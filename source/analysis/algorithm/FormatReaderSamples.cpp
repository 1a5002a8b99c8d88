/*
 * Guards for reading through a JUCE reader: one rejects ranges its int count cannot hold, the
 * other names frame sizes too large to read.
 */
#include "analysis/algorithm/FormatReaderSamples.h"

bool readFormatReaderSamples (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numSamples,
                              float* const* channelBuffers)
{
    if (startSample < 0 || numSamples < 0 || numSamples > std::numeric_limits<int>::max())
        return false;

    return reader.read (channelBuffers, (int) reader.numChannels, startSample, (int) numSamples);
}

juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader)
{
    // The frame size as those readers count it: whole bytes of all channels' bits.
    const auto bits = (juce::uint64) reader.bitsPerSample;

    // 1440 channels of 32-bit audio is 5760 bytes and passes; 1441 is 5764 and is reported.
    if ((juce::uint64) reader.numChannels * bits / 8 <= (juce::uint64) maxFrameBytesReadInOneStep)
        return {};

    const auto sampleSize = juce::String (reader.bitsPerSample) + "-bit audio";
    // Reached only with nonzero bits; for 32 bits, (46080 + 7) / 32 = 1440.
    const auto mostChannels = ((juce::uint64) maxFrameBytesReadInOneStep * 8 + 7) / bits;

    return juce::String (reader.numChannels) + " channels of " + sampleSize + "; at most " + juce::String (mostChannels)
         + " channels of " + sampleSize + " can be read";
}
