#include "analysis/algorithm/OvfProcessingAlgorithm.h"

#include "analysis/algorithm/MonoResampler.h"
#include "analysis/algorithm/OVF_Decoder.h"
#include "analysis/algorithm/OVF_PitchProcessor.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "analysis/algorithm/PeakNormalisation.h"
#include "analysis/algorithm/PitchShift.h"
#include "analysis/algorithm/TuningEstimation.h"
#include "plugin/logging/Logging.h"

#include <cmath>
#include <limits>

const std::string& OvfProcessingAlgorithm::getName() const
{
    static const std::string name = "vorl_mptich";
    return name;
}

const std::string& OvfProcessingAlgorithm::getIdentifier() const
{
    static const std::string identifier = "com.corvanesound.zerno.algorithm.vorl_mpitch";
    return identifier;
}

bool OvfProcessingAlgorithm::loadModel (std::string algorithmName)
{
    return loadEmbeddedModel (juce::String (algorithmName), runner);
}

void OvfProcessingAlgorithm::cancel()
{
    runner.stop();
}

std::shared_ptr<AAudioToPitch::OutputResults> OvfProcessingAlgorithm::process (ZernoAnalysisCallbacks& callbacks,
                                                                               std::int64_t start, std::int64_t count,
                                                                               double sampleRate, std::int32_t channels,
                                                                               const PitchProfile*, bool tuning)
{
    constexpr auto modelRate = OVF_PitchProcessor::sampleRate;
    constexpr auto lead = OVF_PitchProcessor::latencySamples;

    auto results = std::make_shared<AAudioToPitch::OutputResults>();
    callbacks.analysisStarted();

    // More than half a second of audio; compared in double so that an odd rate
    // (not finite, negative) is simply too short rather than an undefined conversion.
    if (! ((double) count > std::trunc (sampleRate * 0.5)))
    {
        callbacks.analysisCompleted();
        return results;
    }

    const auto abandon = [&] (const juce::String& reason)
    {
        logLine ("ERROR Note analysis abandoned: " + reason);
        callbacks.analysisCompleted();
        return results;
    };

    // A cancelled task drops what it gets back, and its caller waits for it: stop early.
    const auto cancelled = [&]
    {
        callbacks.analysisCompleted();
        return std::make_shared<AAudioToPitch::OutputResults>();
    };

    std::vector<float> buffer;
    bool silent = false;

    {
        std::vector<float> source;

        // A partly read source would give notes for silence: the analysis fails instead,
        // and the collectors skip a result without matrices.
        if (! callbacks.readMonoSamples (start, count, channels, source))
            return abandon ("reading " + juce::String (count) + " samples from " + juce::String (start) + " failed");

        if (callbacks.isCancelled())
            return cancelled();

        // Judged before resampling, whose filter can ring a little above the dither it is given.
        silent = isSilence (source);

        if (sampleRate != modelRate)
        {
            if (! resampleBuffer (sampleRate, modelRate, source, buffer, lead))
                return abandon ("resampling from " + juce::String (sampleRate) + " Hz failed");
        }
        else
        {
            buffer.reserve ((size_t) lead + source.size());
            buffer.assign ((size_t) lead, 0.0f);
            buffer.insert (buffer.end(), source.begin(), source.end());
        }
    }

    if (buffer.size() > (size_t) std::numeric_limits<std::int32_t>::max())
        return abandon ("the source is too long for one model run");

    // Near-silence scaled to full scale would be analysed as loud noise: the dither of a
    // silent take would give notes. It is an analysis that found no notes instead: zero
    // matrices of the length a model run gives and an empty note list, so that the clip is
    // stored as analysed, neither failed nor asked for again.
    if (silent || ! normalisePeak (buffer))
    {
        runner.prepareResultBlocks ((std::int32_t) buffer.size(), *results);
        results->notes = std::make_shared<NoteEventList>();
        results->silent = true;
        callbacks.analysisCompleted();
        return results;
    }

    callbacks.analysisProgress (0.1f);

    if (callbacks.isCancelled())
        return cancelled();

    if (tuning)
    {
        const auto estimate = estimateReferencePitch (buffer, (int) modelRate);
        const auto correction = decideTuningCorrection (estimate.referenceHz);

        if (correction.shiftCents != 0
            && ! pitchShiftCents (buffer, (int) modelRate, correction.shiftCents, [&] { return callbacks.isCancelled(); }))
            return cancelled();

        results->referenceHz = correction.referenceHz;
        results->centsOffset = correction.centsOffset;
    }

    callbacks.analysisProgress (0.15f);

    // Also after the model was loaded: making its session cleared a stop that came earlier.
    if (callbacks.isCancelled())
        return cancelled();

    const auto ran = runModelAndDecode (buffer.data(), (std::int32_t) buffer.size(), runner, *results);

    // A run that cancel() stopped is no failure.
    if (callbacks.isCancelled())
        return cancelled();

    callbacks.analysisProgress (0.9f);

    // Matrices of a failed run are zeros or partly written: without them the collectors
    // skip the result instead of storing it over an earlier one.
    if (! ran)
    {
        results->activations.clear();
        return abandon (runner.getSession() == nullptr ? "no note model is loaded" : "the note model failed to run");
    }

    callbacks.analysisCompleted();
    return results;
}

bool runModelAndDecode (const float* samples, std::int32_t count, OnnxModelRunner& runner,
                        AAudioToPitch::OutputResults& results)
{
    if (! runner.run (samples, count, results))
        return false;

    OVF_Decoder decoder (OVF_PitchProcessor::hopSize, (float) OVF_PitchProcessor::sampleRate, DecoderParameters {});
    decoder.setActivations (results.activations);
    results.notes = decoder.decode();
    return true;
}
