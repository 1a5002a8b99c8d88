#include "support/BlockLoad.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <benchmark/benchmark.h>

using namespace testara;

// The ARA playback renderer's load: eight staggered regions of two sources (one at
// 44.1 kHz, one at 16 kHz, both resampled) all sounding in every 512-sample block at
// 48 kHz, with the track's notes on. block_percent is the share of the block's duration
// one block takes to render.
static void AraPlaybackRendererEightRegions (benchmark::State& state)
{
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    host.addMusicalContext();
    auto* sequence = host.addRegionSequence ("Bench");
    auto* piano = host.addAudioSourceFromFile (examples.getChildFile ("piano-example.flac"));
    auto* clip = host.addAudioSourceFromFile (clips.getChildFile ("grand piano.wav"));
    host.enableSamplesAccess (piano, true);
    host.enableSamplesAccess (clip, true);

    Instance instance;
    host.bind (instance, ara::PlugInInstanceRole::playbackRenderer);

    for (int r = 0; r < 8; ++r)
    {
        auto* modification = host.addAudioModification (r % 2 == 0 ? piano : clip);
        auto* region = host.addPlaybackRegion (modification, sequence, 0.05 * r, 3.5);
        host.addToPlaybackRenderer (instance, region);
    }

    auto& controller = host.getSpecialisation<ZernoDocumentController>();
    juce::String track ("Bench");
    controller.getPitchModel().setPlayMidi (controller.getPitchModel().findGroupIndex (track), true);

    host.prepare (instance, benchsupport::sampleRate, benchsupport::blockSize, 2);
    juce::AudioBuffer<float> block (2, benchsupport::blockSize);
    juce::int64 position = 0;

    // Fill the reading thread's buffers first.
    for (int i = 0; i < 50; ++i, position += benchsupport::blockSize)
        host.process (instance, block, playingAt (position));

    for (auto _ : state)
    {
        host.process (instance, block, playingAt (position));
        position = position + benchsupport::blockSize >= (juce::int64) (3.0 * benchsupport::sampleRate)
                       ? 0
                       : position + benchsupport::blockSize;
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    const auto blockSeconds = benchsupport::blockSize / benchsupport::sampleRate;
    state.counters["block_percent"] = benchmark::Counter (blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    host.release (instance);
}

BENCHMARK (AraPlaybackRendererEightRegions)->Unit (benchmark::kMicrosecond);
