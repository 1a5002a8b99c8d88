#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testsupport
{
/** A host transport at a steady tempo in 4/4 that reports tempo, time signature, bar and
    position, and moves on by one block per call of advance(). Real-time safe. */
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TransportPlayHead (double rate = 48000.0, double beatsPerMinute = 120.0)
        : sampleRate (rate), bpm (beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto seconds = (double) samplePosition / sampleRate;
        const auto quarters = seconds * bpm / 60.0;

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
        info.setBarCount ((int) (quarters / 4.0));
        return info;
    }

    void advance (int samples) noexcept { samplePosition += samples; }
    void moveTo (double seconds) noexcept { samplePosition = (juce::int64) std::llround (seconds * sampleRate); }
    double getSeconds() const noexcept { return (double) samplePosition / sampleRate; }

    bool playing = true;
    juce::int64 samplePosition = 0;
    double sampleRate;
    double bpm;
};
} // namespace testsupport
