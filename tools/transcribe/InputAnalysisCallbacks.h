#pragma once

#include "DecodedAudio.h"

#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <functional>

/** The analysis's reading of an input: its decoded audio, mono, as scanAudioInput kept it.
    Progress goes to a function, with the reading counted as the first tenth.

    Every call comes from the one thread that runs the analysis.
*/
class InputAnalysisCallbacks : public ZernoAnalysisCallbacks
{
public:
    using ProgressFunction = std::function<void (float)>;

    InputAnalysisCallbacks (const DecodedAudio& audio, ProgressFunction progressFunction = {});

    void analysisProgress (float fraction) override;
    void analysisCompleted() override;
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;
    bool isCancelled() override { return false; }

    /** True once a read failed; the sample it started at is in getFailedSample(). */
    bool hasReadFailed() const noexcept { return failedSample >= 0; }
    juce::int64 getFailedSample() const noexcept { return failedSample; }

private:
    const DecodedAudio& audio;
    ProgressFunction progress;
    juce::int64 failedSample = -1;

    JUCE_DECLARE_NON_COPYABLE (InputAnalysisCallbacks)
};
