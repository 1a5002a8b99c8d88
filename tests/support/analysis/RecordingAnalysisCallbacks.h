#pragma once

#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

/** Analysis callbacks over an in-memory multi-channel source that record every
    call in order. Reads can be made to fail from a chosen frame on.
*/
class RecordingAnalysisCallbacks : public ZernoAnalysisCallbacks
{
public:
    explicit RecordingAnalysisCallbacks (juce::AudioBuffer<float> sourceToRead);

    void analysisStarted() override;
    void analysisProgress (float fraction) override;
    void analysisCompleted() override;
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;
    bool isCancelled() override { return false; }

    /** Reads touching this frame or any later one fail; -1 never fails. */
    juce::int64 failFromFrame = -1;

    /** "started", "read <start> <count>", "progress <fraction>", "completed". */
    std::vector<std::string> events;
    std::vector<float> progressValues;
    int readCalls = 0;

    const juce::AudioBuffer<float> source;
};
