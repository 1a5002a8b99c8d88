/*
 * Reads through the reader into the caller's channel buffers and forwards progress to an optional
 * function. Reading maps onto progress 0 to 0.1 and completion onto 1. A failed read records its
 * start frame, and a later failure overwrites it.
 */
#include "analysis/algorithm/ReaderAnalysisCallbacks.h"

ReaderAnalysisCallbacks::ReaderAnalysisCallbacks (juce::AudioFormatReader& readerToUse, ProgressFunction progressFunction)
    : reader (readerToUse), progress (std::move (progressFunction))
{
}

void ReaderAnalysisCallbacks::analysisProgress (float fraction)
{
    if (progress)
        progress (fraction);
}

void ReaderAnalysisCallbacks::analysisCompleted()
{
    // Completion is reported as progress 1.
    analysisProgress (1.0f);
}

bool ReaderAnalysisCallbacks::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    // All of the reader's channels are read, so channelBuffers needs one pointer per channel.
    const auto ok = reader.read (channelBuffers, (int) reader.numChannels, startSample, (int) numSamples);

    if (! ok)
    {
        failedFrame = startSample;
        return false;
    }

    if (reader.lengthInSamples > 0)
        analysisProgress (0.1f * (float) (startSample + numSamples) / (float) reader.lengthInSamples);

    return true;
}
