#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SpeexResamplerState_;

/** A one-channel speex resampler at quality 4 for a fixed pair of integer rates.

    Used on analysis worker threads only; one instance belongs to one thread at a time.
*/
class MonoResampler
{
public:
    /** Both rates are truncated to integers. A rate below 1 or a resampler that
        cannot be made leaves the object invalid (see isValid).
    */
    MonoResampler (double sourceRate, double targetRate);
    ~MonoResampler();

    /** True when the resampler state was made. */
    bool isValid() const noexcept { return state != nullptr; }

    /** Source rate / target rate, as given. */
    double getRatio() const noexcept { return ratio; }

    /** Converts up to inputLength samples into at most outputCapacity samples.
        On return the two counts hold what was consumed and what was produced.
        Returns false when the resampler is invalid or reports an error.
    */
    bool process (const float* input, std::uint32_t& inputLength, float* output, std::uint32_t& outputCapacity);

    static constexpr int quality = 4;

private:
    struct StateDeleter
    {
        void operator() (SpeexResamplerState_* s) const noexcept;
    };

    std::unique_ptr<SpeexResamplerState_, StateDeleter> state;
    double ratio = 1.0;
    int numChannels = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoResampler)
};

/** Resamples a mono buffer from sourceRate to targetRate in one resampler call.

    out becomes lead + round (in.size() × target / source) samples, zero-filled; the
    converted audio is written from index lead on, and samples the resampler does
    not deliver stay 0. Returns false, with out empty, when a rate is below 1, the
    input is too long for one call or the resampler reports an error; callers treat
    that as a failed read.

    Called on analysis worker threads; allocates, so never on the audio thread.
*/
bool resampleBuffer (double sourceRate, double targetRate, const std::vector<float>& in, std::vector<float>& out, int lead);
