/*
 * Builds one entry per audio source of one region or of a whole sequence, then runs the note model
 * over each entry in order on the worker. The worker publishes the current source and reader
 * through atomics, so readSamples and the progress callbacks, which the algorithm calls back into,
 * reach the right entry. progressOpen pairs each started notification with exactly one completion.
 * Results are appended per entry, and a thrown analysis or a cancellation ends the loop with the
 * earlier results kept.
 */
#include "analysis/tasks/AudioToMidiTask.h"

#include "analysis/runtime/OnnxRuntimeVersion.h"
#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"

namespace
{
// Null when the region has no audio modification; the constructor then skips that region, so there
// can be fewer entries than regions.
ara::ARAAudioSource* sourceOf (ara::ARAPlaybackRegion* region)
{
    const auto* modification = region->getAudioModification();
    return modification != nullptr ? modification->getAudioSource() : nullptr;
}
} // namespace

AudioToMidiTask::AudioToMidiTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region,
                                  std::string nameOfAlgorithm, PitchProfile profileToUse, bool correctTuning,
                                  std::unique_ptr<ZernoProcessingAlgorithm> algorithmToUse)
    : regionSequence (sequence),
      playbackRegion (region),
      algorithm (std::move (algorithmToUse)),
      algorithmName (std::move (nameOfAlgorithm)),
      profile (std::move (profileToUse)),
      tuning (correctTuning)
{
    const auto addEntry = [this] (ara::ARAPlaybackRegion* r)
    {
        if (auto* source = sourceOf (r))
            sources.push_back ({ source, 0, source->getSampleCount() });
    };

    if (region != nullptr)
        addEntry (region);
    else if (sequence != nullptr)
        for (auto* r : sequence->getPlaybackRegions())
            addEntry (r);

    // The flag is local to this constructor, so the runtime version is logged once per process by
    // this task class, however many tasks are built.
    static std::once_flag versionLogged;
    std::call_once (versionLogged, logOnnxRuntimeVersion);
}

AudioToMidiTask::~AudioToMidiTask()
{
    // The worker reads through the host readers until its last step.
    cancelAnalysis();
}

void AudioToMidiTask::aboutToStart()
{
    // A task queued during an edit saw the old length: analyse what the source holds now.
    for (auto& entry : sources)
        entry.endSample = entry.source->getSampleCount();
}

void AudioToMidiTask::analysisStarted()
{
    if (auto* source = currentSource.load())
    {
        source->notifyAnalysisProgressStarted();
        progressOpen = true;
    }
}

void AudioToMidiTask::analysisProgress (float fraction)
{
    // Updates and completion are sent only after a started notification for the same source, so
    // the host never sees an end without a start.
    if (auto* source = currentSource.load(); source != nullptr && progressOpen)
        source->notifyAnalysisProgressUpdated (fraction);
}

void AudioToMidiTask::analysisCompleted()
{
    if (auto* source = currentSource.load(); source != nullptr && progressOpen)
    {
        source->notifyAnalysisProgressCompleted();
        progressOpen = false;
    }
}

bool AudioToMidiTask::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    auto* reader = currentReader.load();
    // Before the worker has set a reader, every read returns false.
    return reader != nullptr && reader->readAudioSamples (startSample, numSamples, reinterpret_cast<void* const*> (channelBuffers));
}

void AudioToMidiTask::runWorker()
{
    // A failed load is not checked here: every entry then fails with its own "ERROR" line.
    algorithm->loadModel (algorithmName);

    // Stops at the shorter of the reader and entry lists, so a missing reader leaves the later
    // entries unanalysed.
    for (size_t i = 0; i < readers.size() && i < sources.size(); ++i)
    {
        if (isCancelled())
            return;

        const auto& entry = sources[i];
        currentSource = entry.source;
        currentReader = readers[i].get();
        std::shared_ptr<AAudioToPitch::OutputResults> result;
        const auto sourceName = entry.source->getName().value_or ("audio source");

        const auto analysed = runEntry (sourceName, [&]
        {
            result = algorithm->process (*this, entry.firstSample, entry.endSample - entry.firstSample,
                                        entry.source->getSampleRate(), entry.source->getChannelCount(), &profile, tuning);
        });

        // The host saw this source start, so it must see it end, whatever happened.
        analysisCompleted();

        // A failed entry ends the worker with the results so far, and a result finished after a
        // cancellation is not stored.
        if (! analysed || isCancelled())
            return;

        logWhenSilent (result, sourceName);
        results.push_back (std::move (result));
    }
}
