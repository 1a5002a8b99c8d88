#include "analysis/spectrogram/SpectrogramLayerComputation.h"

#include "analysis/algorithm/MonoResampler.h"
#include "analysis/algorithm/PeakNormalisation.h"

#include <algorithm>

std::shared_ptr<SpectrogramGaborator> SpectrogramLayerComputation::compute (ZernoAnalysisCallbacks& callbacks,
                                                                            juce::int64 numSamples, double sampleRate,
                                                                            int numChannels) const
{
    // A failed read is an empty entry, which the collectors skip, not a silent picture.
    std::vector<float> samples;

    if (numSamples <= 0 || ! callbacks.readMonoSamples (0, numSamples, numChannels, samples))
        return {};

    // Near-silence is drawn as the silence it is: scaled up, or even left as it is, the
    // picture's own range would show dither as loud noise.
    if (! normalisePeak (samples))
        std::fill (samples.begin(), samples.end(), 0.0f);

    if (sampleRate != analysisSampleRate)
    {
        std::vector<float> resampled;

        if (! resampleBuffer (sampleRate, analysisSampleRate, samples, resampled, 0))
            return {};

        samples = std::move (resampled);
    }

    if (callbacks.isCancelled())
        return {};

    callbacks.analysisProgress (0.3f);
    callbacks.analysisProgress (0.4f);

    if (callbacks.isCancelled())
        return {};

    auto layer = std::make_shared<SpectrogramGaborator> (layerKey, colour);
    const auto drawn = layer->compute (samples.data(), (std::int64_t) samples.size(), analysisSampleRate, bandsPerOctave,
                                       samplesPerColumn, referenceHz, shiftSemitones, colour);
    callbacks.analysisProgress (0.9f);

    return drawn ? layer : nullptr;
}
