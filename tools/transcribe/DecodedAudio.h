#pragma once

#include "PrivateTemporaryFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/** An input's audio as the analysis reads it (mono float samples at its rate), kept in a
    private temporary file from its one decoding until the analysis has read it: the input
    is decoded once, and memory holds no more of it than the analysis's own buffers.
    One thread at a time.
*/
class DecodedAudio
{
public:
    DecodedAudio() = default;

    /** Appends samples; returns why they could not be kept (the temporary folder and the
        system's reason), or empty. */
    juce::String append (const float* samples, int count);

    /** Reads count samples from position on, 0 past those kept; false when the system
        could not read them. */
    bool read (std::int64_t position, float* destination, int count) const;

    std::int64_t getNumSamples() const noexcept { return numSamples; }

private:
    PrivateTemporaryFile file;
    std::int64_t numSamples = 0;

    JUCE_DECLARE_NON_COPYABLE (DecodedAudio)
};
