#pragma once

#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/algorithm/ZernoProcessingAlgorithm.h"

#include <juce_core/juce_core.h>

/** The note analysis: reads a range as mono, brings it to 16,000 Hz behind 768 zero
    samples, normalises its peak, optionally corrects its tuning, runs the note model
    and decodes its activations into notes.

    Owned by value by one analysis task, so each task has its own model session; every
    operation runs on that task's worker thread.
*/
class OvfProcessingAlgorithm : public ZernoProcessingAlgorithm
{
public:
    OvfProcessingAlgorithm() = default;

    const std::string& getName() const override;
    const std::string& getIdentifier() const override;

    /** Loads the embedded model the name selects into the own runner. */
    bool loadModel (std::string algorithmName) override;

    /** The callbacks see analysisStarted, the reads, progress 0.1, 0.15 and 0.9, then
        analysisCompleted; for half a second of audio or less only the first and last.

        A source that is silence (see isSilence; also after resampling) is not normalised,
        estimated or run through the model: the callbacks see the reads and then
        analysisCompleted, and the result is marked silent, with zero matrices of the
        length a run would give and an empty note list.

        Notes lie 0.048 s later than their audio (the leading zeros); the caller moves
        them. A failed read, resampling or model run (no model loaded included) gives
        one "ERROR" log line and a result with no matrices and no notes. The profile is
        not read.

        Once the callbacks report a cancel, the next stage (after the read, before the
        tuning, before and after the model run) returns an empty result with no log
        line, after analysisCompleted.
    */
    std::shared_ptr<AAudioToPitch::OutputResults> process (ZernoAnalysisCallbacks& callbacks,
                                                           std::int64_t start, std::int64_t count,
                                                           double sampleRate, std::int32_t channels,
                                                           const PitchProfile* profile, bool tuning) override;

    /** Stops the own runner's model run. */
    void cancel() override;

    /** The own runner, for programs and tests that load a model of their own. */
    OnnxModelRunner& getRunner() noexcept { return runner; }

private:
    OnnxModelRunner runner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvfProcessingAlgorithm)
};

/** Runs the model over the samples into the results' matrices and decodes them into
    the results' notes (hop 384, 16,000 Hz, default parameters). False, with no notes,
    when the run failed.
*/
bool runModelAndDecode (const float* samples, std::int32_t count, OnnxModelRunner& runner,
                        AAudioToPitch::OutputResults& results);
