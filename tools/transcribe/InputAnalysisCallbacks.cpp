/*
 * Feeds the analysis mono samples from the decoded audio and passes its progress on to an optional
 * function.
 */
#include "InputAnalysisCallbacks.h"

#include <algorithm>
#include <limits>

InputAnalysisCallbacks::InputAnalysisCallbacks (const DecodedAudio& decoded, ProgressFunction progressFunction)
    : audio (decoded), progress (std::move (progressFunction))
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
    // A negative or oversized range fails like a failed read, recording its start sample for
    // hasReadFailed.
    if (startSample < 0 || numSamples < 0 || numSamples > std::numeric_limits<int>::max()
        || ! audio.read (startSample, channelBuffers[0], (int) numSamples))
    {
        failedSample = startSample;
        return false;
    }

    // Reading counts as the first tenth of progress: with 1000 samples, a read ending at 500
    // reports 0.05.
    if (const auto total = audio.getNumSamples(); total > 0)
        analysisProgress (0.1f * (float) std::min<std::int64_t> (startSample + numSamples, total) / (float) total);

    return true;
}
