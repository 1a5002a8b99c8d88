#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "analysis/tasks/AudioToMidiTask_NonAra.h"
#include "support/DetunedRecording.h"
#include "support/analysis/StepSignallingAnalysis.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
/** How long the message thread waits for a note task it cancels: cancelAnalysis, from the
    cancel to the task's end, for a ten-minute capture analysed with the trained model and
    its tuning corrected. The cancel comes once the analysis went on from a progress step,
    after a delay. */
void waitForACancelledTask (benchmark::State& state, float step, std::chrono::milliseconds delay)
{
    if (getEmbeddedModel ("general").empty())
    {
        state.SkipWithError ("this build embeds no note model");
        return;
    }

    const benchsupport::DetunedRecording recording (600);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto _ : state)
    {
        auto analysis = std::make_unique<testsupport::StepSignallingAnalysis<OvfProcessingAlgorithm>> (step);
        auto& signalling = *analysis;
        AudioToMidiTask_NonAra task ("Capture", { recording.getFile() }, "general", PitchProfile {}, true, formats,
                                     std::move (analysis));
        task.readers.emplace_back (formats.createReaderFor (recording.getFile()));
        task.startAnalysis();
        signalling.stepPassed.wait();
        std::this_thread::sleep_for (delay);

        const auto cancelled = std::chrono::steady_clock::now();
        task.cancelAnalysis();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - cancelled).count());
    }
}
} // namespace

// The tuning estimate of the whole clip is one stage: the cancel waits for its end; the shift
// that follows stops between its blocks.
static void CancelAtTheTuningOfTenMinutes (benchmark::State& state) { waitForACancelledTask (state, 0.1f, {}); }
BENCHMARK (CancelAtTheTuningOfTenMinutes)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);

// Two seconds into the model run: the runtime's terminate flag ends it.
static void CancelDuringTheModelRunOfTenMinutes (benchmark::State& state)
{
    waitForACancelledTask (state, 0.15f, std::chrono::seconds (2));
}
BENCHMARK (CancelDuringTheModelRunOfTenMinutes)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
