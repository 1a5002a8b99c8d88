#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace testsupport
{
/** One step of 16-bit audio. */
constexpr float step16 = 1.0f / 32768.0f;

/** The dither of a silent 16-bit take: triangular noise rounded to -1, 0 or +1 step (a
    quarter of the samples are not 0), a fixed function of frame and channel. */
inline float silentTakeDither (juce::int64 frame, int channel)
{
    auto h = (juce::uint64) frame * 0x9e3779b97f4a7c15ull + (juce::uint64) (channel + 1) * 0xc2b2ae3d27d4eb4full;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    h ^= h >> 31;

    const auto a = (double) (h >> 40) / (double) (1 << 24);
    const auto b = (double) (h & 0xffffff) / (double) (1 << 24);
    return (float) std::round (a - b) * step16;
}

/** Audio of the given length whose every sample comes from the function. */
inline juce::AudioBuffer<float> audioOf (int channels, int frames, const std::function<float (juce::int64, int)>& sampleAt)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, sampleAt (i, c));

    return audio;
}

/** The audio scaled to the given peak and rounded to 24-bit steps, as a quiet 24-bit
    recording of it would hold it. */
inline juce::AudioBuffer<float> quiet24BitCopy (const juce::AudioBuffer<float>& audio, float peak)
{
    constexpr double steps = 8388608.0;
    auto copy = audio;
    const auto gain = (double) peak / (double) audio.getMagnitude (0, audio.getNumSamples());

    for (int c = 0; c < copy.getNumChannels(); ++c)
        for (int i = 0; i < copy.getNumSamples(); ++i)
            copy.setSample (c, i, (float) (std::round (copy.getSample (c, i) * gain * steps) / steps));

    return copy;
}
} // namespace testsupport
