#include "analysis/algorithm/FormatReaderSamples.h"

bool readFormatReaderSamples (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numSamples,
                              float* const* channelBuffers)
{
    if (startSample < 0 || numSamples < 0 || numSamples > std::numeric_limits<int>::max())
        return false;

    return reader.read (channelBuffers, (int) reader.numChannels, startSample, (int) numSamples);
}
