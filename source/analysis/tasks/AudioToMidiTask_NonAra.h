#pragma once

#include "analysis/tasks/AnalysisTask.h"
#include "analysis/tasks/NoteAnalysisResult.h"
#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/pitchmodel/PitchProfile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/** Note analyses of captured clip files, one result per clip, in clip order. */
class AudioToMidiTask_NonAra : public AnalysisTask
{
public:
    /** Message thread. The reader list is filled by the controller before the start. The
        task owns the algorithm (by default the note models' own; tests give one that
        loads models of theirs). */
    AudioToMidiTask_NonAra (juce::String trackName, juce::Array<juce::File> clipFiles, std::string algorithmName,
                            PitchProfile profile, bool correctTuning, juce::AudioFormatManager& formatManager,
                            std::unique_ptr<ZernoProcessingAlgorithm> algorithm = std::make_unique<OvfProcessingAlgorithm>());
    ~AudioToMidiTask_NonAra() override;

    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;

    const juce::String& getTrackName() const noexcept { return trackName; }
    const juce::Array<juce::File>& getClipFiles() const noexcept { return clipFiles; }
    juce::AudioFormatManager& getFormatManager() const noexcept { return formatManager; }
    const std::string& getAlgorithmName() const noexcept { return algorithmName; }

    /** The track's re-analysis count when the controller queued the task (see
        PitchModel::isCurrentNoteRequest). */
    int reanalysisCount = 0;

    std::vector<std::unique_ptr<juce::AudioFormatReader>> readers;

    /** One result per analysed clip; a failed analysis gives one without matrices,
        which the collector must skip (see isStorableNoteResult). */
    std::vector<std::shared_ptr<AAudioToPitch::OutputResults>> results;

private:
    void runWorker() override;
    void interruptWorker() override { algorithm->cancel(); }
    void clearResults() override { results.clear(); }

    juce::AudioFormatManager& formatManager;
    juce::String trackName;
    juce::Array<juce::File> clipFiles;
    std::atomic<int> currentClip { -1 };
    std::unique_ptr<ZernoProcessingAlgorithm> algorithm;
    std::string algorithmName;
    PitchProfile profile;
    bool tuning;
};
