/*
 * Converts pitch rows to frequencies and runs a named embedded note model over one sample block.
 * For each call, processByName loads the model into a local runner, runs it into the results'
 * matrices, decodes them with a decoder framed like this processor, and moves the notes earlier by
 * the latency. A failed load or run returns false before any decoding.
 */
#include "analysis/algorithm/OVF_PitchProcessor.h"

#include "analysis/algorithm/NoteLatency.h"
#include "analysis/algorithm/OVF_Decoder.h"
#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"

#include <algorithm>
#include <cmath>

double OVF_PitchProcessor::binToFrequency (std::int32_t binsPerSemitone, std::int32_t row) const
{
    // Each row lies 1 / binsPerSemitone semitones above minFrequency: at 1 bin per semitone, row
    // 12 gives 27.5 × 2 = 55 Hz; at 3 bins, row 12 gives about 34.6 Hz.
    return minFrequency * std::pow (2.0, row / (12.0 * binsPerSemitone));
}

std::shared_ptr<APitchActivationsToNotes> OVF_PitchProcessor::createDecoder() const
{
    return std::make_shared<OVF_Decoder> (getHopSize(), (float) getSampleRate(), DecoderParameters {});
}

bool OVF_PitchProcessor::processByName (const float* samples, std::int32_t count, float value,
                                        const std::string& algorithmName, OutputResults& results) const
{
    OnnxModelRunner runner;

    if (! loadEmbeddedModel (juce::String (algorithmName), runner))
        return false;

    if (! runner.run (samples, count, results))
        return false;

    DecoderParameters parameters;
    // Only reserved6 carries the caller's value, and every other parameter keeps its default.
    parameters.reserved6 = value;
    OVF_Decoder decoder (getHopSize(), (float) getSampleRate(), parameters);
    decoder.setActivations (results.activations);
    results.notes = decoder.decode();
    results.threshold = 0.1f;

    // With this processor's 768 samples at 16,000 Hz, the notes move 0.048 s earlier; a latency of
    // zero skips the pass.
    if (const auto latency = getLatencySamples(); latency != 0)
        moveNotesEarlier (*results.notes, (float) (latency / getSampleRate()));

    return true;
}
