#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <utility>

namespace testsupport
{
/** A host transport at a steady tempo in 4/4 that reports tempo, time signature, bar and
    position, and moves on by one block per call of advance(). With a loop it wraps to the
    loop's start where it passes the loop's end, within a block as a host does, and reports
    the loop range (in quarters, with the looping flag) only when asked to. A host that does
    not cycle plays on through its loop range, and may still report it without the flag.
    A host may also keep its time in seconds and samples at 0 while its quarters advance.
    Real-time safe. */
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
        info.setTimeInSamples (reportsSeconds ? samplePosition : 0);
        info.setTimeInSeconds (reportsSeconds ? seconds : 0.0);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
        info.setBarCount ((int) (quarters / 4.0));

        if (loop.has_value() && reportsLoop)
        {
            info.setIsLooping (cycles);
            info.setLoopPoints (LoopPoints { loop->first * bpm / 60.0, loop->second * bpm / 60.0 });
        }

        return info;
    }

    /** The song sample heard at the given sample of a block starting now. */
    juce::int64 songSampleAt (int offset) const noexcept
    {
        auto sample = samplePosition + offset;

        if (! loop.has_value() || ! cycles || samplePosition >= toSamples (loop->second))
            return sample;

        const auto start = toSamples (loop->first), end = toSamples (loop->second);

        while (sample >= end)
            sample -= end - start;

        return sample;
    }

    void advance (int samples) noexcept { samplePosition = songSampleAt (samples); }
    void moveTo (double seconds) noexcept { samplePosition = toSamples (seconds); }
    juce::int64 toSamples (double seconds) const noexcept { return (juce::int64) std::llround (seconds * sampleRate); }
    double getSeconds() const noexcept { return (double) samplePosition / sampleRate; }

    bool playing = true;
    juce::int64 samplePosition = 0;
    double sampleRate;
    double bpm;
    std::optional<std::pair<double, double>> loop; // seconds
    bool reportsLoop = true;
    bool cycles = true;
    bool reportsSeconds = true; // or reads 0 s for every block while its quarters advance
};
} // namespace testsupport
