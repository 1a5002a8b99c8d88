/*
 * Collects the playback regions of a track, or one region, then computes one spectrogram layer per
 * region in order on the worker. Each region is read through its host reader via the currentReader
 * atomic that readSamples loads. Each layer's colour comes from the region, its sequence or the
 * task, and its key joins the track and source names. A thrown computation or a cancellation ends
 * the loop, keeping the layers already stored.
 */
#include "analysis/tasks/SpectrogramTask.h"

#include "analysis/spectrogram/SpectrogramLayerComputation.h"
#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"

SpectrogramTask::SpectrogramTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region,
                                  juce::String track, std::int32_t colour)
    : regionSequence (sequence), playbackRegion (region), trackName (std::move (track)), fallbackColour (colour)
{
    if (region != nullptr)
        regions.push_back (region);
    else if (sequence != nullptr)
        for (auto* r : sequence->getPlaybackRegions())
            regions.push_back (r);
}

SpectrogramTask::~SpectrogramTask()
{
    // Cancels and waits, so the worker has stopped reading through the readers before the members
    // are destroyed.
    cancelAnalysis();
}

bool SpectrogramTask::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    auto* reader = currentReader.load();
    return reader != nullptr && reader->readAudioSamples (startSample, numSamples, reinterpret_cast<void* const*> (channelBuffers));
}

void SpectrogramTask::runWorker()
{
    // Stops at the shorter of the reader and region lists, so a region without a reader is not
    // computed.
    for (size_t i = 0; i < readers.size() && i < regions.size(); ++i)
    {
        if (isCancelled())
            return;

        auto* region = regions[i];
        auto* source = region->getAudioModification()->getAudioSource();
        currentReader = readers[i].get();

        // The region's host colour wins over its sequence's; the task's colour is the fallback.
        auto colour = fallbackColour;

        if (const auto& regionColour = region->getColor())
            colour = (std::int32_t) regionColour->toColour().getARGB();
        else if (auto* sequence = region->getRegionSequence(); sequence != nullptr && sequence->getColor())
            colour = (std::int32_t) sequence->getColor()->toColour().getARGB();

        SpectrogramLayerComputation step;
        // Example: track "Bass" with a source named "take1" gives the key "Bass|take1:spec".
        step.layerKey = trackName + "|" + source->getName().value_or ("no name") + ":spec";
        step.colour = colour;

        std::shared_ptr<SpectrogramGaborator> layer;

        if (! runEntry (step.layerKey, [&] { layer = step.compute (*this, source->getSampleCount(), source->getSampleRate(),
                                                                    source->getChannelCount()); }))
            return;

        // Here the layer is stored before the cancellation check, so a layer finished just as the
        // task was cancelled is kept until clearResults runs.
        results.push_back (std::move (layer));

        if (isCancelled())
            return;
    }
}
