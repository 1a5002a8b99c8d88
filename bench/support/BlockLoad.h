#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace benchsupport
{
/** The host's settings in the benchmarks of one audio block. */
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The measured loop of a benchmark of one audio block: each iteration times one call of
    renderBlock, reported as the iteration's time (register the benchmark with
    UseManualTime), then calls afterBlock outside the measured time. Sets the counter
    "load%": the mean block time as a share of the block's duration of audio, on one core.
*/
template <typename RenderBlock, typename AfterBlock>
void measureBlocks (benchmark::State& state, RenderBlock&& renderBlock, AfterBlock&& afterBlock)
{
    double renderSeconds = 0.0;

    for (auto _ : state)
    {
        const auto started = std::chrono::steady_clock::now();
        renderBlock();
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime (seconds);
        renderSeconds += seconds;
        afterBlock();
    }

    state.counters["load%"] = 100.0 * renderSeconds / ((double) state.iterations() * blockSize / sampleRate);
}

template <typename RenderBlock>
void measureBlocks (benchmark::State& state, RenderBlock&& renderBlock)
{
    measureBlocks (state, std::forward<RenderBlock> (renderBlock), [] {});
}
} // namespace benchsupport
