#include "InputAnalysisCallbacks.h"

#include <algorithm>

InputAnalysisCallbacks::InputAnalysisCallbacks (InputBytes& bytes, const juce::String& name, std::int64_t sampleCount,
                                                ProgressFunction progressFunction)
    : reading (bytes, name), samples (sampleCount), progress (std::move (progressFunction))
{
}

void InputAnalysisCallbacks::analysisProgress (float fraction)
{
    if (progress)
        progress (fraction);
}

void InputAnalysisCallbacks::analysisCompleted()
{
    analysisProgress (1.0f);
}

bool InputAnalysisCallbacks::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    auto* audio = reading.getAudio();

    if (audio == nullptr || startSample != position || numSamples < 0 || numSamples > std::numeric_limits<int>::max())
    {
        failedSample = startSample;
        return false;
    }

    const auto got = audio->read (channelBuffers[0], (int) numSamples);
    std::fill (channelBuffers[0] + got, channelBuffers[0] + numSamples, 0.0f);
    position += numSamples;

    if (samples > 0)
        analysisProgress (0.1f * (float) std::min (position, samples) / (float) samples);

    return true;
}
