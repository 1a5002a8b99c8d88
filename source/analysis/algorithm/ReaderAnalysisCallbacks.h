#pragma once

#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** Analysis callbacks over one audio file reader, for programs that analyse a file
    directly (tests, benchmarks): reads through the reader, which
    converts integer formats to float, and forwards progress to a function, with the
    reading counted as the first tenth.

    Every call comes from the one thread that runs the analysis.
*/
class ReaderAnalysisCallbacks : public ZernoAnalysisCallbacks
{
public:
    using ProgressFunction = std::function<void (float)>;

    ReaderAnalysisCallbacks (juce::AudioFormatReader& readerToUse, ProgressFunction progressFunction = {});

    void analysisProgress (float fraction) override;
    void analysisCompleted() override;
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;
    bool isCancelled() override { return false; }

    /** True once a read failed; the frame it started at is in getFailedFrame(). */
    bool hasReadFailed() const noexcept { return failedFrame >= 0; }
    juce::int64 getFailedFrame() const noexcept { return failedFrame; }

private:
    juce::AudioFormatReader& reader;
    ProgressFunction progress;
    juce::int64 failedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaderAnalysisCallbacks)
};
