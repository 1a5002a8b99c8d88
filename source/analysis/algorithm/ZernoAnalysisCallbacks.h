#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What an analysis asks of the task that runs it: progress reports, sample
    reading and cancellation. Every analysis task implements it.

    All operations are called on the task's worker thread; none of them runs on
    the audio thread.
*/
class ZernoAnalysisCallbacks
{
public:
    virtual ~ZernoAnalysisCallbacks() = default;

    /** Analysis of the current source begins. */
    virtual void analysisStarted() {}

    /** Progress of the current source, from 0 to 1. */
    virtual void analysisProgress (float /*fraction*/) {}

    /** Analysis of the current source ended. */
    virtual void analysisCompleted() {}

    /** Reads numSamples frames of the current source from startSample on, one
        float buffer per channel of the source. Returns false on failure.
    */
    virtual bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) = 0;

    /** The task's cancel flag. */
    virtual bool isCancelled() = 0;

    /** Reads numSamples frames from startSample on as one mono buffer: the plain
        sum of the numChannels channels, held within the float range, read in
        blocks of at most 8,192 frames. A sample that is not finite (NaN,
        infinity) is read as 0 and counted, so every sample given back is finite.

        When a block cannot be read, everything from that block on is silence and
        the answer is false; callers must treat that as a failed read. A count of
        0 (or less) gives an empty buffer and true without reading anything.
    */
    bool readMonoSamples (juce::int64 startSample, juce::int64 numSamples, int numChannels, std::vector<float>& out);

    /** How many samples readMonoSamples has read as 0 because they were not finite. */
    juce::int64 getNonFiniteSampleCount() const noexcept { return nonFiniteSamples; }

    static constexpr int readBlockSize = 8192;

private:
    juce::int64 nonFiniteSamples = 0;
};
