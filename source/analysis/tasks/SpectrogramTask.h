#pragma once

#include "analysis/tasks/AnalysisTask.h"
#include "analysis/spectrogram/SpectrogramGaborator.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARARegionSequence.h"
#include "platform/ara/HostAudioReader.h"

#include <memory>
#include <vector>

/** Spectrograms of the regions of an ARA track (or of one region), one layer per region. */
class SpectrogramTask : public AnalysisTask
{
public:
    /** Message thread. */
    SpectrogramTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region, juce::String trackName,
                     std::int32_t fallbackColour);
    ~SpectrogramTask() override;

    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override;

    ara::ARARegionSequence* getRegionSequence() const noexcept { return regionSequence; }
    /** The one region asked for; null when the task covers the whole sequence. */
    ara::ARAPlaybackRegion* getPlaybackRegion() const noexcept { return playbackRegion; }
    const std::vector<ara::ARAPlaybackRegion*>& getPlaybackRegions() const noexcept { return regions; }

    /** One host reader per region, in the same order; filled by the controller. */
    std::vector<std::unique_ptr<ara::HostAudioReader>> readers;
    std::vector<std::shared_ptr<SpectrogramGaborator>> results;

private:
    void runWorker() override;
    void clearResults() override { results.clear(); }

    ara::ARARegionSequence* regionSequence;
    ara::ARAPlaybackRegion* playbackRegion;
    juce::String trackName;
    std::int32_t fallbackColour;
    std::vector<ara::ARAPlaybackRegion*> regions;
    std::atomic<ara::HostAudioReader*> currentReader { nullptr };
};
