/*
 * Measures OnnxModelRunner::run on one minute of 16 kHz audio, once with the generated test model
 * and once per model this build embeds. A session is created once per benchmark, and the same
 * samples and result object are reused on every iteration. A failed load or run skips the
 * benchmark. The rate counter divides 60 s of audio per iteration by the elapsed time, so 120
 * means two minutes of audio analysed per second.
 */
#include "analysis/runtime/OnnxModelRunner.h"
#include "support/TestModels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int sampleRate = 16000;
constexpr int oneMinute = 60 * sampleRate + 768; // the analysis puts 768 zeros in front

std::vector<float> oneMinuteOfTones()
{
    // The first 768 samples stay zero as the padding, and the two tones start after them.
    std::vector<float> samples (oneMinute, 0.0f);

    for (size_t i = 768; i < samples.size(); ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        samples[i] = static_cast<float> (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                         + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 329.6 * t));
    }

    return samples;
}

void runOneMinute (benchmark::State& state, const void* model, size_t modelSize)
{
    OnnxModelRunner runner;

    if (! runner.createSession (model, modelSize))
    {
        state.SkipWithError ("the model did not load");
        return;
    }

    const auto samples = oneMinuteOfTones();
    AAudioToPitch::OutputResults results;

    for (auto _ : state)
    {
        if (! runner.run (samples.data(), static_cast<int> (samples.size()), results))
        {
            state.SkipWithError ("the run failed");
            return;
        }

        benchmark::DoNotOptimize (results.activations);
    }

    state.counters["audio_s_per_s"] = benchmark::Counter (60.0 * static_cast<double> (state.iterations()),
                                                          benchmark::Counter::kIsRate);
}

void BM_RunOneMinuteTestModel (benchmark::State& state)
{
    const auto model = TestModels::ramp();
    runOneMinute (state, model.getData(), model.getSize());
}

/** Registers one benchmark per model that this build embeds. */
const bool embeddedModelsRegistered = []
{
    for (const auto* name : { "general", "guitar dist", "grand piano" })
    {
        const auto model = getEmbeddedModel (name);

        if (! model.empty())
            benchmark::RegisterBenchmark ((juce::String ("BM_RunOneMinute/") + name).toRawUTF8(),
                                          [model] (benchmark::State& state) { runOneMinute (state, model.data(), model.size()); })
                ->Unit (benchmark::kMillisecond);
    }

    return true;
}();
} // namespace

BENCHMARK (BM_RunOneMinuteTestModel)->Unit (benchmark::kMillisecond);
