#pragma once

#include "InputReading.h"

#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <functional>

/** The analysis's reading of an input: a second reading through FFmpeg's libraries from
    its start, mono, handed on in the order the analysis asks for it (start to end). The
    first reading (scanAudioInput) counted the samples; any that a changed file no longer
    holds are silence, and a read out of order fails. Progress goes to a function, with
    the reading counted as the first tenth.

    Every call comes from the one thread that runs the analysis.
*/
class InputAnalysisCallbacks : public ZernoAnalysisCallbacks
{
public:
    using ProgressFunction = std::function<void (float)>;

    InputAnalysisCallbacks (InputBytes& bytes, const juce::String& name, std::int64_t samples, ProgressFunction progressFunction = {});

    void analysisProgress (float fraction) override;
    void analysisCompleted() override;
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;
    bool isCancelled() override { return false; }

    /** True once a read failed; the sample it started at is in getFailedSample(). */
    bool hasReadFailed() const noexcept { return failedSample >= 0; }
    juce::int64 getFailedSample() const noexcept { return failedSample; }

private:
    InputReading reading;
    const std::int64_t samples;
    ProgressFunction progress;
    std::int64_t position = 0;
    juce::int64 failedSample = -1;

    JUCE_DECLARE_NON_COPYABLE (InputAnalysisCallbacks)
};
