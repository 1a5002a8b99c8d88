/*
 * Each callback is appended to events as text, in call order. readSamples copies from the held
 * source.
 */
#include "support/analysis/RecordingAnalysisCallbacks.h"

RecordingAnalysisCallbacks::RecordingAnalysisCallbacks (juce::AudioBuffer<float> sourceToRead)
    : source (std::move (sourceToRead))
{
}

void RecordingAnalysisCallbacks::analysisStarted()
{
    events.push_back ("started");
}

void RecordingAnalysisCallbacks::analysisProgress (float fraction)
{
    progressValues.push_back (fraction);
    events.push_back ("progress " + juce::String (fraction, 2).toStdString());
}

void RecordingAnalysisCallbacks::analysisCompleted()
{
    events.push_back ("completed");
}

bool RecordingAnalysisCallbacks::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    ++readCalls;
    events.push_back ("read " + std::to_string (startSample) + " " + std::to_string (numSamples));

    // These checks run after the logging, so failing reads are still counted. A read fails once
    // its range reaches failFromFrame: with 1000, a read of 900 + 100 passes and 900 + 101 fails.
    if (failFromFrame >= 0 && startSample + numSamples > failFromFrame)
        return false;

    if (startSample < 0 || startSample + numSamples > source.getNumSamples())
        return false;

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        std::copy_n (source.getReadPointer (channel, (int) startSample), (size_t) numSamples, channelBuffers[channel]);

    return true;
}
