#pragma once

#include <juce_core/juce_core.h>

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
