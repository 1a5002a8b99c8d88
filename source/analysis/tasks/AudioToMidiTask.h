#pragma once

#include "analysis/tasks/AnalysisTask.h"
#include "analysis/tasks/NoteAnalysisResult.h"
#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/pitchmodel/PitchProfile.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARARegionSequence.h"
#include "platform/ara/HostAudioReader.h"

#include <memory>
#include <vector>

/** Note analyses of the audio sources of an ARA track (or of one of its regions), one
    result per source entry, in entry order. Progress goes to the host through each
    source's lock-free progress queue, delivered at the next model-update round.
*/
class AudioToMidiTask : public AnalysisTask
{
public:
    struct SourceEntry
    {
        ara::ARAAudioSource* source = nullptr;
        juce::int64 firstSample = 0;
        juce::int64 endSample = 0;
    };

    /** Message thread. With a region: one entry for its audio source; without: one entry
        per region of the sequence, in the sequence's order. The task owns the algorithm
        (by default the note models' own; tests give one that loads models of theirs). */
    AudioToMidiTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region, std::string algorithmName,
                     PitchProfile profile, bool correctTuning,
                     std::unique_ptr<ZernoProcessingAlgorithm> algorithm = std::make_unique<OvfProcessingAlgorithm>());
    ~AudioToMidiTask() override;

    void analysisStarted() override;
    void analysisProgress (float fraction) override;
    void analysisCompleted() override;
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;

    ara::ARARegionSequence* getRegionSequence() const noexcept { return regionSequence; }
    ara::ARAPlaybackRegion* getPlaybackRegion() const noexcept { return playbackRegion; }
    const std::vector<SourceEntry>& getSourceEntries() const noexcept { return sources; }
    const std::string& getAlgorithmName() const noexcept { return algorithmName; }

    /** The track's re-analysis count when the controller queued the task (see
        PitchModel::isCurrentNoteRequest). */
    int reanalysisCount = 0;

    /** One host reader per source entry, in the same order; filled by the controller. */
    std::vector<std::unique_ptr<ara::HostAudioReader>> readers;

    /** One result per analysed entry; a failed analysis gives one without matrices,
        which the collector must skip (see isStorableNoteResult). */
    std::vector<std::shared_ptr<AAudioToPitch::OutputResults>> results;

private:
    void aboutToStart() override;
    void runWorker() override;
    void interruptWorker() override { algorithm->cancel(); }
    void clearResults() override { results.clear(); }

    ara::ARARegionSequence* regionSequence;
    ara::ARAPlaybackRegion* playbackRegion;
    std::unique_ptr<ZernoProcessingAlgorithm> algorithm;
    std::string algorithmName;
    PitchProfile profile;
    bool tuning;
    std::vector<SourceEntry> sources;
    std::atomic<ara::ARAAudioSource*> currentSource { nullptr };
    std::atomic<ara::HostAudioReader*> currentReader { nullptr };
    bool progressOpen = false; // worker thread only
};
