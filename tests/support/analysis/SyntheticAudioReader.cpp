/*
 * Defines the synthetic reader. The constructor fills in the AudioFormatReader format fields,
 * readSamples computes each requested sample on demand from the stored function, and two factories
 * build ready-made functions: a steady sine and a repeating scale of decaying tones.
 */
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
    // Marking the data as 32-bit float lets the int destination buffers carry floats, which
    // readSamples writes directly.
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

bool SyntheticAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    // One bad frame fails the whole read. With failFrom 1000, reading 20 frames from 990 reaches
    // 1010 and fails, while reading 20 from 980 ends at 1000 and succeeds.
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

SyntheticAudioReader::SampleFunction SyntheticAudioReader::melody (double rate)
{
    return [=] (juce::int64 frame, int)
    {
        static constexpr int scale[] = { 60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62 };
        const auto seconds = (double) frame / rate;
        // Each note lasts half a second. At 1.3 s, index is 2 and age is 0.3 s into note 64, about
        // 329.6 Hz. The 14-step list wraps every 7 s.
        const auto index = (juce::int64) (seconds * 2.0);
        const auto age = seconds - (double) index * 0.5;
        const auto hz = 440.0 * std::pow (2.0, (scale[index % (juce::int64) std::size (scale)] - 69) / 12.0);

        double value = 0.0;

        for (int harmonic = 1; harmonic <= 4; ++harmonic)
            value += std::sin (2.0 * std::numbers::pi * hz * harmonic * age) / harmonic;

        // Four harmonics at 1/h strength; each note decays to about e^-2 of its start by the next
        // onset.
        return (float) (0.3 * value * std::exp (-4.0 * age));
    };
}
