/*
 * Runs the note model over each clip file's reader in clip order on the worker. currentClip tells
 * readSamples which reader the algorithm is reading. Each clip is read whole, from sample 0 to the
 * reader's length. Results are appended in order, and a thrown analysis or a cancellation ends the
 * loop while keeping the results already stored.
 */
#include "analysis/tasks/AudioToMidiTask_NonAra.h"

#include "analysis/audiofile/FormatReaderSamples.h"
#include "analysis/runtime/OnnxRuntimeVersion.h"

AudioToMidiTask_NonAra::AudioToMidiTask_NonAra (juce::String track, juce::Array<juce::File> clips, std::string nameOfAlgorithm,
                                                PitchProfile profileToUse, bool correctTuning,
                                                juce::AudioFormatManager& manager,
                                                std::unique_ptr<ZernoProcessingAlgorithm> algorithmToUse)
    : formatManager (manager),
      trackName (std::move (track)),
      clipFiles (std::move (clips)),
      algorithm (std::move (algorithmToUse)),
      algorithmName (std::move (nameOfAlgorithm)),
      profile (std::move (profileToUse)),
      tuning (correctTuning)
{
    // This flag is separate from the ARA task's, so each of the two task classes logs the version
    // once.
    static std::once_flag versionLogged;
    std::call_once (versionLogged, logOnnxRuntimeVersion);
}

AudioToMidiTask_NonAra::~AudioToMidiTask_NonAra()
{
    // The worker reads through the readers until its last step.
    cancelAnalysis();
}

bool AudioToMidiTask_NonAra::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    const auto clip = currentClip.load();
    // Reads fail while no clip is current (-1) or when the index lies outside the reader list.
    return clip >= 0 && clip < (int) readers.size()
           && readFormatReaderSamples (*readers[(size_t) clip], startSample, numSamples, channelBuffers);
}

void AudioToMidiTask_NonAra::runWorker()
{
    // A failed load is not checked here: every clip then fails with its own "ERROR" line.
    algorithm->loadModel (algorithmName);

    // Only the reader list bounds the loop. A reader without a matching clip file is named after
    // the track instead.
    for (size_t i = 0; i < readers.size(); ++i)
    {
        if (isCancelled())
            return;

        currentClip = (int) i;
        const auto& reader = *readers[i];
        std::shared_ptr<AAudioToPitch::OutputResults> result;

        const auto clipName = i < (size_t) clipFiles.size() ? clipFiles[(int) i].getFileName() : juce::String (trackName);

        if (! runEntry (clipName, [&] { result = algorithm->process (*this, 0, reader.lengthInSamples, reader.sampleRate,
                                                                   (std::int32_t) reader.numChannels, &profile, tuning); }))
            return;

        // A result that comes back after a cancellation is dropped.
        if (isCancelled())
            return;

        logWhenSilent (result, clipName + " of track " + trackName);
        results.push_back (std::move (result));
    }
}
