#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "analysis/algorithm/ReaderAnalysisCallbacks.h"
#include "support/DetunedRecording.h"
#include "support/TestModels.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>

namespace
{
double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

/** Reading, resampling, tuning estimate and shift, model run and decoding of a whole file. */
void analyseRecording (benchmark::State& state, int seconds)
{
    const benchsupport::DetunedRecording recording (seconds);
    OvfProcessingAlgorithm algorithm;

    // The trained model when this build embeds one; otherwise the generated test model,
    // which measures everything but a real model's inference.
    if (! algorithm.loadModel ("general"))
    {
        const auto model = TestModels::ramp();

        if (! algorithm.getRunner().createSession (model.getData(), model.getSize()))
        {
            state.SkipWithError ("no note model to run");
            return;
        }

        state.SetLabel ("test model");
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    size_t notes = 0;
    int centsOffset = 0;

    for (auto _ : state)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording.getFile()));
        ReaderAnalysisCallbacks callbacks (*reader);
        const auto results = algorithm.process (callbacks, 0, reader->lengthInSamples, reader->sampleRate,
                                                (int) reader->numChannels, nullptr, true);
        notes = results->notes != nullptr ? results->notes->byStart.size() : 0;
        centsOffset = results->centsOffset;
    }

    state.counters["audio_s"] = seconds;
    state.counters["notes"] = (double) notes;
    state.counters["cents_corrected"] = centsOffset;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
} // namespace

static void WholeAnalysisOneMinute (benchmark::State& state) { analyseRecording (state, 60); }
BENCHMARK (WholeAnalysisOneMinute)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

// Run alone (--benchmark_filter=TenMinutes) for the peak memory of a long recording.
static void WholeAnalysisTenMinutes (benchmark::State& state) { analyseRecording (state, 600); }
BENCHMARK (WholeAnalysisTenMinutes)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
