#pragma once

#include "InputBytes.h"

#include <juce_core/juce_core.h>

#include <functional>

/** What the reading of an input found: whether and how the analysis can read it. */
struct AudioInput
{
    juce::String problem;       // why it cannot be analysed, or empty
    juce::StringArray warnings; // what the analysis does not take as the file says, one line each
    std::int64_t samples = 0;   // mono samples to analyse, gaps included
    int sampleRate = 0;
};

/** Takes a reading's samples as they come: returns why they could not be kept, or empty. */
using SampleSink = std::function<juce::String (const float* samples, int count)>;

/** Reads an input once to its end through FFmpeg's libraries (InputReading), handing the
    samples the analysis reads to keep as they come and counting them; messages call it by
    the name given.

    Refused: what FFmpeg does not read or the tool does not take (see OpenedAudioStream),
    a file without audio, one below 1000 Hz or of more channels than the tool mixes,
    one whose size alone holds more than the longest input (uncompressed samples), or
    whose audio passes it, one of half a second or less to analyse (which gives no
    notes), and one whose samples could not be kept.

    Warned of: several audio streams (the one taken is named), a WAV's second data chunk
    (the first is read), a header whose length
    claim its frames do not hold (a claim alone never refuses), gaps in the frames' times
    analysed as silence, data that could not be decoded and shows as no gap, damaged
    timestamps, and a file whose time starts again where it is no chain (files joined).
*/
AudioInput scanAudioInput (InputBytes& bytes, const juce::String& name, const SampleSink& keep);
