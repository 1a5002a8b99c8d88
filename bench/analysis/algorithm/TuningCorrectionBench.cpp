/*
 * Times the tuning estimate and the cents shift separately, on one minute of synthetic tones at 16
 * kHz that is generated once per benchmark, outside the timed loop.
 */
#include "analysis/algorithm/PitchShift.h"
#include "analysis/algorithm/TuningEstimation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** One minute of a detuned harmonic tone sequence at the model rate. */
std::vector<float> detunedMinute()
{
    constexpr double rate = 16000.0;
    std::vector<float> samples ((size_t) (60 * rate));

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto t = (double) i / rate;
        // The note climbs one semitone every half second for two octaves from 48, then wraps: at t
        // = 12.25 s it is 48 + 24 % 24 = 48.
        const auto note = 48 + (int) (t * 2.0) % 24;
        // The extra 0.2 semitone puts every tone 20 cents sharp of equal temperament.
        const auto frequency = 440.0 * std::pow (2.0, (note - 69 + 0.2) / 12.0);
        const auto envelope = std::exp (-3.0 * std::fmod (t, 0.5));
        samples[i] = (float) (0.3 * envelope * (std::sin (2.0 * M_PI * frequency * t) + 0.4 * std::sin (4.0 * M_PI * frequency * t)));
    }

    return samples;
}
} // namespace

static void TuningEstimateOneMinute (benchmark::State& state)
{
    const auto samples = detunedMinute();

    for (auto _ : state)
        benchmark::DoNotOptimize (estimateReferencePitch (samples, 16000));
}
BENCHMARK (TuningEstimateOneMinute)->Unit (benchmark::kMillisecond);

static void PitchShiftOneMinute (benchmark::State& state)
{
    const auto samples = detunedMinute();

    for (auto _ : state)
    {
        // Each iteration shifts a fresh copy so every run starts from the same detuned samples,
        // and the copy's time is included in the measurement.
        auto buffer = samples;
        pitchShiftCents (buffer, 16000, -20);
        benchmark::DoNotOptimize (buffer.data());
    }
}
BENCHMARK (PitchShiftOneMinute)->Unit (benchmark::kMillisecond);
