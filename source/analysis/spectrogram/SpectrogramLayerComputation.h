#pragma once

#include "analysis/spectrogram/SpectrogramGaborator.h"
#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

/** The spectrogram step of a spectrogram task for one source: read it as mono, normalise
    its peak, bring it to 48 kHz and draw the layer. A source that is silence (see
    isSilence) is drawn as digital silence: a transparent picture.

    Runs on the task's worker thread. Returns an empty pointer when the source cannot be
    read, is empty, the task is cancelled or the layer cannot be drawn.
*/
struct SpectrogramLayerComputation
{
    static constexpr int bandsPerOctave = 108;
    static constexpr int samplesPerColumn = 512;
    static constexpr int analysisSampleRate = 48000;

    juce::String layerKey;
    std::int32_t colour = -1;
    double referenceHz = 440.0;
    float shiftSemitones = 0.0f;

    std::shared_ptr<SpectrogramGaborator> compute (ZernoAnalysisCallbacks& callbacks, juce::int64 numSamples,
                                                   double sampleRate, int numChannels) const;
};
