#include "support/analysis/SyntheticAudioReader.h"

#include <cmath>
#include <numbers>

SyntheticAudioReader::SyntheticAudioReader (double rate, int channels, juce::int64 length, SampleFunction function,
                                            juce::int64 failFromFrame)
    : AudioFormatReader (nullptr, "Synthetic"), sampleAt (std::move (function)), failFrom (failFromFrame)
{
    sampleRate = rate;
    numChannels = (unsigned int) channels;
    lengthInSamples = length;
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

bool SyntheticAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    if (failFrom >= 0 && startSampleInFile + numSamples > failFrom)
        return false;

    for (int channel = 0; channel < numDestChannels; ++channel)
    {
        if (destChannels[channel] == nullptr)
            continue;

        auto* out = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto frame = startSampleInFile + i;
            out[i] = frame < lengthInSamples ? sampleAt (frame, channel) : 0.0f;
        }
    }

    return true;
}

SyntheticAudioReader::SampleFunction SyntheticAudioReader::sine (double hz, double rate, float amplitude)
{
    return [=] (juce::int64 frame, int)
    {
        return amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * (double) frame / rate);
    };
}
