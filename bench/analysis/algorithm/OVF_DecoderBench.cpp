/*
 * Measures how long OVF_Decoder takes to turn ten minutes of synthetic onset, note and velocity
 * activations into a note list. The map is built once, outside the timed loop, and handed over
 * with setActivations. Each iteration then times only decode, and the size of the last list is
 * reported as the "notes" counter.
 */
#include "analysis/algorithm/OVF_Decoder.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// Ten minutes of model output: 88 x 25,000 frames with about ten notes a second, each an
// onset peak 1 to 3 frames wide and a sustained note activation, over a background below 0.1.
AAudioToPitch::ActivationMap makeTenMinutesOfActivations()
{
    constexpr int rows = 88, frames = 25000, numNotes = 6000;
    // A fixed seed gives every run the same map, so timings and note counts compare across runs.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> background (0.0f, 0.09f), peak (0.3f, 1.0f), level (0.4f, 1.0f);
    // Starts stop at frames - 60 so that a note of up to 50 frames always fits in its row: a start
    // of 24,940 with length 50 ends at frame 24,990, below 25,000.
    std::uniform_int_distribution<int> row (0, rows - 1), start (0, frames - 60), width (1, 3), length (3, 50);

    AAudioToPitch::ActivationMap map;

    for (const char* name : { "onset", "note", "velocity" })
    {
        auto m = std::make_shared<Block2d<float>> (rows, frames);

        for (auto& v : m->data)
            v = background (rng);

        map[name] = std::move (m);
    }

    auto& onset = *map["onset"];
    auto& note = *map["note"];
    auto& velocity = *map["velocity"];

    for (int i = 0; i < numNotes; ++i)
    {
        const auto r = row (rng), s = start (rng), w = width (rng), n = length (rng);
        const auto strength = peak (rng), sustain = level (rng);

        for (int f = s; f < s + w; ++f)
            onset.getRow (r)[f] = strength * (f == s ? 1.0f : 0.8f);

        for (int f = s; f < s + n; ++f)
        {
            note.getRow (r)[f] = sustain;
            velocity.getRow (r)[f] = sustain;
        }
    }

    return map;
}
} // namespace

static void BM_DecodeTenMinutes (benchmark::State& state)
{
    const auto activations = makeTenMinutesOfActivations();
    OVF_Decoder decoder (384, 16000.0f, DecoderParameters());
    decoder.setActivations (activations);
    std::size_t notes = 0;

    for (auto _ : state)
    {
        auto list = decoder.decode();
        notes = list->byStart.size();
        benchmark::DoNotOptimize (list);
    }

    state.counters["notes"] = static_cast<double> (notes);
}

BENCHMARK (BM_DecodeTenMinutes)->Unit (benchmark::kMillisecond);
