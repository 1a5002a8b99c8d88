/*
 * Declares a spectrogram task for clip files whose settings are public fields filled in by its
 * owner. The worker reads groupName, colour, referenceFrequency and cents to build each layer. It
 * reads samples through the reader that currentClip indexes, and appends each layer to results.
 */
#pragma once

#include "analysis/tasks/AnalysisTask.h"
#include "analysis/spectrogram/SpectrogramGaborator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/** Spectrograms of captured clip files, one layer per clip, built field by field by the
    non-ARA global state. */
class SpectrogramTask_NonAra : public AnalysisTask
{
public:
    ~SpectrogramTask_NonAra() override;

    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;

    juce::AudioFormatManager* formatManager = nullptr;
    juce::String trackName;
    juce::Array<juce::File> clipFiles;
    /* -1 means no clip is current, so readSamples returns false until the worker sets an index. */
    std::atomic<int> currentClip { -1 };
    std::vector<std::unique_ptr<juce::AudioFormatReader>> readers;
    juce::String groupName;
    std::int32_t colour = -1;
    int bandsPerOctave = 108;
    int samplesPerColumn = 512;
    int analysisSampleRate = 48000;
    float referenceFrequency = 440.0f;
    float cents = 0.0f;
    std::vector<std::shared_ptr<SpectrogramGaborator>> results;

private:
    void runWorker() override;
    void clearResults() override { results.clear(); }
};
