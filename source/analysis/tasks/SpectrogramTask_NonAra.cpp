/*
 * Computes one spectrogram layer per captured clip reader in clip order on the worker, reading
 * each clip whole. currentClip tells readSamples which reader to use. Tuning is applied to a layer
 * only when the offset is at least 5 cents.
 */
#include "analysis/tasks/SpectrogramTask_NonAra.h"

#include "analysis/audiofile/FormatReaderSamples.h"
#include "analysis/spectrogram/SpectrogramLayerComputation.h"

#include <cmath>

SpectrogramTask_NonAra::~SpectrogramTask_NonAra()
{
    // The worker reads through the readers until its last step.
    cancelAnalysis();
}

bool SpectrogramTask_NonAra::readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers)
{
    const auto clip = currentClip.load();
    return clip >= 0 && clip < (int) readers.size()
           && readFormatReaderSamples (*readers[(size_t) clip], startSample, numSamples, channelBuffers);
}

void SpectrogramTask_NonAra::runWorker()
{
    // Example: cents 3 gives 440 Hz and no shift, while cents -20 uses referenceFrequency and a
    // shift of -0.2 semitones.
    const auto useTuning = std::abs (cents) >= 5.0f;

    for (size_t i = 0; i < readers.size(); ++i)
    {
        if (isCancelled())
            return;

        currentClip = (int) i;
        // A reader beyond the file list gets an empty clip name, which gives a key such as
        // "group|:spec".
        const auto clipName = i < (size_t) clipFiles.size() ? clipFiles[(int) i].getFileName() : juce::String();
        auto& reader = *readers[i];

        SpectrogramLayerComputation step;
        step.layerKey = groupName + "|" + clipName + ":spec";
        step.colour = colour;
        step.referenceHz = useTuning ? referenceFrequency : 440.0;
        step.shiftSemitones = useTuning ? cents / 100.0f : 0.0f;

        std::shared_ptr<SpectrogramGaborator> layer;

        if (! runEntry (clipName, [&] { layer = step.compute (*this, reader.lengthInSamples, reader.sampleRate,
                                                               (int) reader.numChannels); }))
            return;

        results.push_back (std::move (layer));

        if (isCancelled())
            return;
    }
}
