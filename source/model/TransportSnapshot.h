#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** One record of the host transport, taken on the audio thread while a capture runs.

    The playback renderer records one whenever the host's tempo, time signature or bar
    position changes; the non-ARA song model merges the records of a capture into its
    timeline. A plain value: copying it is real-time safe.
*/
struct TransportSnapshot
{
    double timeSeconds = 0.0;       ///< host position of the block in seconds
    juce::int64 timeSamples = 0;    ///< host position in samples (not used by the song model)
    double ppqPosition = 0.0;       ///< position in quarter notes
    double ppqLastBarStart = 0.0;   ///< quarter-note position of the start of the current bar
    double bpm = 120.0;             ///< tempo in beats per minute
    int numerator = 4;              ///< time-signature numerator
    int denominator = 4;            ///< time-signature denominator
    int barNumber = 0;              ///< the host's bar count

    bool operator== (const TransportSnapshot&) const = default;
};

namespace TransportSnapshotBars
{
/** Quarter notes in one bar of a meter; a part below 1 counts as 4. */
inline double quartersPerBar (int numerator, int denominator) noexcept
{
    return (numerator < 1 ? 4 : numerator) * 4.0 / (denominator < 1 ? 4 : denominator);
}

/** The number of the bar that starts at a quarter position, bar 1 starting at quarter 0;
    0 for a position that is not a number. Real-time safe. */
inline int barNumberAt (double ppqBarStart, int numerator, int denominator) noexcept
{
    const auto bar = std::floor ((ppqBarStart + 0.00001) / quartersPerBar (numerator, denominator)) + 1.0;
    return std::isfinite (bar) ? (int) juce::jlimit (-1.0e9, 1.0e9, bar) : 0;
}
} // namespace TransportSnapshotBars
