#include "plugin/processor/PluginProcessor.h"

#include "analysis/algorithm/OVF_PitchProcessor.h"
#include "analysis/notes/Block2d.h"
#include "model/Identifiers.h"
#include "support/BlockLoad.h"
#include "support/PlaybackFixtures.h"
#include "support/TransportPlayHead.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr int numClips = 10;
const juce::String track ("Capture");

/** A processor prepared at 48 kHz playing the track "Capture" with ten captured clips of
    clipSeconds each, every clip analysed into a full "note" matrix and notes, as a real
    capture leaves them. */
struct DocumentWithClips
{
    DocumentWithClips (double clipSeconds, bool overlapping)
    {
        processor.prepareToPlay (benchsupport::sampleRate, benchsupport::blockSize);
        auto& state = *processor.getNonAraGlobalState();
        state.addTrack (track);
        processor.getNonAraRenderer()->setGroupName (track);

        auto& model = state.getPitchModel();
        auto name = track;
        model.setPlayMidi (model.findGroupIndex (name), true);

        const auto frames = (int) (clipSeconds * OVF_PitchProcessor::sampleRate / OVF_PitchProcessor::hopSize);

        for (int c = 0; c < numClips; ++c)
        {
            const auto start = overlapping ? 0.0 : c * clipSeconds;
            auto results = std::make_shared<AAudioToPitch::OutputResults>();
            auto matrix = std::make_shared<Block2d<float>> (88, frames);

            for (int row = 0; row < 88; ++row)
                for (int f = 0; f < frames; ++f)
                    matrix->getRow (row)[f] = (float) ((row * 31 + f * 17) % 256) / 255.0f;

            results->activations["note"] = matrix;
            results->notes = testplayback::denseNoteList (c, (float) clipSeconds);
            results->playbackStart = start;
            results->playbackEnd = start + clipSeconds;
            results->sourceEnd = clipSeconds;

            const auto clipName = "take-" + juce::String (c + 1) + ".wav";
            state.storeClipResults (clipName, track, results);
            state.addClip (track, clipName, start, clipSeconds);
        }

        processor.getNonAraRenderer()->getMidiRenderer().syncGroupSettings (track);
    }

    ZernoPluginProcessor processor;
};

// A whole host block of the processor while ten clips of dense notes (a new note every
// 40 ms per clip) play at once through their samplers, 512 samples at 48 kHz, the input
// passed through too. "load%" is the block's time as a share of its 10.67 ms.
void BM_ProcessBlockTenClipsPlaying (benchmark::State& state)
{
    DocumentWithClips document (60.0, true);
    auto& p = document.processor;
    testsupport::TransportPlayHead transport (benchsupport::sampleRate, 120.0);
    p.setPlayHead (&transport);

    juce::AudioBuffer<float> block (2, benchsupport::blockSize);
    juce::MidiBuffer midi;
    double blockSecondsTotal = 0.0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < benchsupport::blockSize; ++i)
                block.setSample (c, i, 0.1f * std::sin (0.05f * (float) (transport.samplePosition + i)));

        const auto started = std::chrono::steady_clock::now();
        p.processBlock (block, midi);
        const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime (elapsed);
        blockSecondsTotal += elapsed;

        transport.advance (benchsupport::blockSize);

        // Past the clips' end: back to the start (a jump, as a host loop makes).
        if (transport.getSeconds() > 55.0)
            transport.moveTo (0.0);
    }

    p.setPlayHead (nullptr);
    state.counters["load%"] = 100.0 * blockSecondsTotal
                              / ((double) state.iterations() * benchsupport::blockSize / benchsupport::sampleRate);
}

// Saving and restoring the document of ten captured minutes (ten one-minute clips, each with
// its 88-row note matrix and notes) through the host's state calls.
void BM_StateSaveTenCapturedMinutes (benchmark::State& state)
{
    DocumentWithClips document (60.0, false);
    juce::MemoryBlock saved;

    for (auto _ : state)
        document.processor.getStateInformation (saved);

    state.counters["MB"] = (double) saved.getSize() / 1.0e6;
}

void BM_StateRestoreTenCapturedMinutes (benchmark::State& state)
{
    juce::MemoryBlock saved;
    DocumentWithClips (60.0, false).processor.getStateInformation (saved);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto fresh = std::make_unique<ZernoPluginProcessor>();
        fresh->prepareToPlay (benchsupport::sampleRate, benchsupport::blockSize);
        state.ResumeTiming();

        fresh->setStateInformation (saved.getData(), (int) saved.getSize());

        state.PauseTiming();
        if (fresh->getNonAraGlobalState()->getClipKeys (track).size() != (size_t) numClips)
            state.SkipWithError ("the restore lost clips");
        fresh.reset();
        state.ResumeTiming();
    }

    state.counters["MB"] = (double) saved.getSize() / 1.0e6;
}

BENCHMARK (BM_ProcessBlockTenClipsPlaying)->Unit (benchmark::kMicrosecond)->UseManualTime();
BENCHMARK (BM_StateSaveTenCapturedMinutes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StateRestoreTenCapturedMinutes)->Unit (benchmark::kMillisecond);
} // namespace
