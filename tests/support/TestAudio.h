#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <numbers>

namespace testsupport
{
/** A sine of the given frequency in every channel. */
inline juce::AudioBuffer<float> sineAudio (double frequency, double sampleRate, int samples, int channels = 1, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, level * (float) std::sin (2.0 * std::numbers::pi * frequency * i / sampleRate));

    return audio;
}

/** Audio whose waveform shows whatever its rate: a slow sine of 0.05 radians a sample. */
inline juce::AudioBuffer<float> waveformAudio (int channels, int samples, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, level * std::sin ((float) i * 0.05f));

    return audio;
}

inline juce::AudioBuffer<float> silentAudio (int samples, int channels = 1)
{
    juce::AudioBuffer<float> audio (channels, samples);
    audio.clear();
    return audio;
}
} // namespace testsupport
