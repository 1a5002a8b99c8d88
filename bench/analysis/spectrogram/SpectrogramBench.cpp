/*
 * Times SpectrogramGaborator::compute on synthetic piano-like chords and measures its peak memory.
 * The one-minute benchmark resamples 44.1 kHz input to 48 kHz inside the timed loop, so the
 * resampling counts. The ten-minute one feeds 48 kHz input directly. It resets the kernel's
 * resident high-water mark, then reads it before and after one compute to report memory beyond the
 * input already allocated.
 */
#include "analysis/algorithm/MonoResampler.h"
#include "analysis/spectrogram/SpectrogramGaborator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

namespace
{
std::vector<float> pianoLikeMix (double seconds, double rate)
{
    std::vector<float> s ((size_t) (seconds * rate));
    const double pitches[] = { 48, 55, 60, 64, 67, 72, 76 };

    for (size_t i = 0; i < s.size(); ++i)
    {
        const auto t = (double) i / rate;
        double v = 0.0;

        for (auto p : pitches)
            v += std::sin (2.0 * std::numbers::pi * 440.0 * std::exp2 ((p - 69.0) / 12.0) * t) * std::exp (-std::fmod (t, 2.0));

        // Scaling by 0.1 keeps the sum of seven unit sines within ±0.7.
        s[i] = (float) (0.1 * v);
    }

    return s;
}

/** The process's resident-memory high-water mark in bytes (Linux). */
double peakResidentBytes()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) * 1024.0;

    return 0.0;
}

void resetPeakResident()
{
    // On Linux, writing 5 to clear_refs resets the high-water mark to the current resident size,
    // so the next VmHWM read reflects only what follows.
    std::ofstream ("/proc/self/clear_refs") << "5";
}

// One minute of 44.1 kHz audio: resampled to 48 kHz, then analysed and drawn.
void BM_SpectrogramOfOneMinute (benchmark::State& state)
{
    const auto input = pianoLikeMix (60.0, 44100.0);

    for (auto _ : state)
    {
        std::vector<float> at48k;
        resampleBuffer (44100.0, 48000.0, input, at48k, 0);
        SpectrogramGaborator layer ("T|a:spec", 0);
        benchmark::DoNotOptimize (layer.compute (at48k.data(), (int64_t) at48k.size(), 48000.0, 108, 512, 440.0, 0.0f, -1));
    }
}

// Peak memory of a ten-minute computation beyond its 48 kHz input.
void BM_SpectrogramPeakMemoryTenMinutes (benchmark::State& state)
{
    const auto input = pianoLikeMix (600.0, 48000.0);

    for (auto _ : state)
    {
        resetPeakResident();
        const auto before = peakResidentBytes();
        SpectrogramGaborator layer ("T|a:spec", 0);
        benchmark::DoNotOptimize (layer.compute (input.data(), (int64_t) input.size(), 48000.0, 108, 512, 440.0, 0.0f, -1));
        state.counters["peak_MB_beyond_input"] = (peakResidentBytes() - before) / (1024.0 * 1024.0);
    }
}
} // namespace

BENCHMARK (BM_SpectrogramOfOneMinute)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_SpectrogramPeakMemoryTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (1);
