#pragma once

#include "model/TransportSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace testsupport
{
/** A host playing a song from a count-in, block by block, through JUCE 7.0.5's VST3 client
    (which clamps the time at 0), and the capture records the renderer takes of it: a
    record for each block whose tempo, meter or bar start changed, and the capture's span.
*/
struct SimulatedHostTransport
{
    struct Section
    {
        double fromQuarter = 0.0;   ///< where the section begins, on a bar line
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
    };

    enum class BarStarts
    {
        atOrBefore, ///< the last bar start at or before the position
        oneAhead,   ///< one bar ahead of that, as Debian's Ardour 7 reports it
    };

    std::vector<Section> song { Section() };   ///< from quarter 0, in order
    Section countIn;                            ///< before quarter 0; its bars end at quarter 0
    double sampleRate = 48000.0;
    int blockSize = 512;
    juce::int64 startSample = 0;                ///< where the capture starts on the song
    juce::int64 preRollSamples = 0;             ///< played before startSample
    double endSeconds = 6.0;
    BarStarts barStarts = BarStarts::atOrBefore;

    struct Capture
    {
        std::vector<TransportSnapshot> snapshots;
        juce::Range<double> span;
    };

    /** Plays from the start of the pre-roll until endSeconds. */
    Capture capture() const;

    /** The host's position at a sample of the song (negative in the pre-roll). */
    juce::AudioPlayHead::PositionInfo positionAt (juce::int64 sample) const;
};
} // namespace testsupport
