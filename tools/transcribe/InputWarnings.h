#pragma once

#include "PlacedAudio.h"

#include <optional>

/** What the warnings say of an input besides its reading's report. */
struct InputFacts
{
    int audioStreams = 1;
    int streamIndex = 0;                 // of the one analysed
    bool chained = false;                // its time restarts at each link (Ogg)
    std::optional<double> claimedSeconds; // the header's length, when it claims one
    std::optional<std::int64_t> laterDataChunk; // the byte where a WAV's ignored second data chunk starts
    double heldSeconds = 0.0;
};

/** One line per kind of thing the analysis does not take as the input says, in the
    tool's words: several audio streams, a second data chunk, a length claimed that the frames do not hold,
    gaps (each its own span, the first few and a count when there are many), data left
    out, damaged timestamps, time that starts again outside a chain. */
juce::StringArray describeWarnings (const PlacedAudioReport& report, const InputFacts& facts, const juce::String& name);
