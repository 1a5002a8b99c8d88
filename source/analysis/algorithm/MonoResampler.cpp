/*
 * Wraps a one-channel speex resampler in an owning class and builds a whole-buffer conversion on
 * top of it. The constructor keeps the state only when speex reports success, so later calls check
 * isValid or the null state first. resampleBuffer sizes and zero-fills the output before
 * converting, so a short conversion still leaves a buffer of the promised length.
 */
#include "analysis/algorithm/MonoResampler.h"

#include <speex/speex_resampler.h>

#include <cmath>
#include <limits>

// The header forward-declares speex's struct tag; this ties it to speex's typedef so the deleter
// matches.
static_assert (std::is_same_v<SpeexResamplerState, SpeexResamplerState_>);

void MonoResampler::StateDeleter::operator() (SpeexResamplerState_* s) const noexcept
{
    speex_resampler_destroy (s);
}

MonoResampler::MonoResampler (double sourceRate, double targetRate)
    : ratio (sourceRate / targetRate)
{
    // speex divides by its rates: anything below 1 Hz would be 0 after truncation.
    if (! (sourceRate >= 1.0 && targetRate >= 1.0 && sourceRate <= 4.0e9 && targetRate <= 4.0e9))
        return;

    int error = RESAMPLER_ERR_SUCCESS;
    // Both rates lie in [1, 4e9] here, so the casts to spx_uint32_t cannot overflow.
    auto* made = speex_resampler_init ((spx_uint32_t) numChannels,
                                       (spx_uint32_t) sourceRate,
                                       (spx_uint32_t) targetRate,
                                       quality, &error);

    if (made != nullptr && error == RESAMPLER_ERR_SUCCESS)
        state.reset (made);
    else if (made != nullptr)
        speex_resampler_destroy (made);
}

MonoResampler::~MonoResampler() = default;

bool MonoResampler::process (const float* input, std::uint32_t& inputLength, float* output, std::uint32_t& outputCapacity)
{
    if (state == nullptr)
    {
        inputLength = 0;
        outputCapacity = 0;
        return false;
    }

    spx_uint32_t inCount = inputLength;
    spx_uint32_t outCount = outputCapacity;
    const auto error = speex_resampler_process_float (state.get(), 0, input, &inCount, output, &outCount);
    inputLength = inCount;
    outputCapacity = outCount;
    return error == RESAMPLER_ERR_SUCCESS;
}

bool resampleBuffer (double sourceRate, double targetRate, const std::vector<float>& in, std::vector<float>& out, int lead)
{
    out.clear();

    if (! (sourceRate >= 1.0 && targetRate >= 1.0) || lead < 0)
        return false;

    // For 44100 samples from 44100 Hz to 16000 Hz this is 16000, so out holds lead + 16000
    // samples.
    const auto converted = std::llround ((double) in.size() * targetRate / sourceRate);
    constexpr auto maxOneCall = (long long) std::numeric_limits<std::uint32_t>::max();

    if ((long long) in.size() > maxOneCall || converted > maxOneCall)
        return false;

    MonoResampler resampler (sourceRate, targetRate);

    if (! resampler.isValid())
        return false;

    out.assign ((size_t) lead + (size_t) converted, 0.0f);

    // An empty input still yields lead zeros and success.
    if (in.empty() || converted == 0)
        return true;

    auto inputLength = (std::uint32_t) in.size();
    auto outputCapacity = (std::uint32_t) converted;

    if (! resampler.process (in.data(), inputLength, out.data() + lead, outputCapacity))
    {
        out.clear();
        return false;
    }

    return true;
}
