#pragma once

#include "LibavPointers.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Mixes decoded frames to one channel, the mean of their channels, in 32-bit float at one
    output rate: frames at another rate are resampled.
    Frames whose rate, channels or sample format change are each read at their own; the
    resampler of the old ones is drained first, so that no sample is lost or doubled.
*/
class MonoMixer
{
public:
    explicit MonoMixer (int outputRate);
    ~MonoMixer();

    /** The most channels a frame may have: the resampler's own limit. */
    static constexpr int maxChannels = 64;

    /** Appends the frame's samples, mixed and resampled, to out; false when the libraries
        failed (no memory, a layout they refuse). */
    bool mix (const AVFrame& frame, std::vector<float>& out);

    /** Appends what the resampler still holds, and forgets the frames' format. */
    bool drain (std::vector<float>& out);

private:
    bool prepareFor (const AVFrame& frame, std::vector<float>& out);
    bool convert (const std::uint8_t* const* input, int inputSamples, std::vector<float>& out);

    int outputRate;
    libav::Resampler resampler;
    int inputRate = 0, inputFormat = -1;
    AVChannelLayout inputLayout {};

    JUCE_DECLARE_NON_COPYABLE (MonoMixer)
};

/** The refusal of an input whose frames have more channels than the mixer takes. */
juce::String describeUnmixedChannels (const juce::String& name, int channels);
