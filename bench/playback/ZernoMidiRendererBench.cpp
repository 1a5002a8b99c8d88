#include "playback/renderers/ZernoMidiRenderer.h"
#include "model/Identifiers.h"
#include "support/BlockLoad.h"
#include "support/PlaybackFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace testplayback;

constexpr int numLayers = 10;
constexpr float layerSeconds = 60.0f;

// The MIDI renderer of one track with ten layers of dense piano notes, its audio scaled and
// balanced, in 512-sample blocks at 48 kHz, looping before the notes end. "load%" is the
// time of one block as a share of the block's 10.67 ms of audio, on one core.
void BM_MidiRendererTenDenseLayers (benchmark::State& state)
{
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("T", "T", 0);
    PianoFactory pianos;
    ZernoMidiRenderer renderer { model, &pianos.factory, [] (const juce::String& g) { return g == "T"; } };
    renderer.getPlayer().prepareToPlay (benchsupport::blockSize, benchsupport::sampleRate);

    for (int layer = 0; layer < numLayers; ++layer)
    {
        const auto source = "layer" + juce::String (layer);
        auto result = std::make_shared<PitchModel::Results>();
        result->notes = denseNoteList (layer, layerSeconds);
        result->playbackEnd = result->sourceEnd = layerSeconds + 1.0;
        model.storeNoteLayer ({ source.toStdString(), "T", 1, 0 }, result);
        model.updateRegion ("T", source, 0.0, layerSeconds + 1.0, 0.0, layerSeconds + 1.0);
    }

    model.setPlayMidi (0, true);
    model.setAudioPlayVol (0, 0.8f);
    model.setAudioPlayPan (0, 0.25f);

    juce::AudioBuffer<float> buffer (2, benchsupport::blockSize);
    double seconds = 0.0;
    const auto renderBlock = [&]
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.1f, benchsupport::blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.1f, benchsupport::blockSize);
        renderer.renderNextBlock (buffer, seconds, true);
        seconds = seconds > layerSeconds - 1.0f ? 1.0 : seconds + benchsupport::blockSize / benchsupport::sampleRate;
    };

    for (int i = 0; i < (int) (2.0 * benchsupport::sampleRate / benchsupport::blockSize); ++i)
        renderBlock();

    for (const auto& [key, track] : renderer.getPlayer().getTracks())
        if (busyVoices (*track) != TbSynth::numVoices)
            state.SkipWithError ("not every voice is busy");

    benchsupport::measureBlocks (state, renderBlock,
                                 [&] { benchmark::DoNotOptimize (buffer.getReadPointer (0)); });
}

BENCHMARK (BM_MidiRendererTenDenseLayers)->Unit (benchmark::kMicrosecond)->UseManualTime();
} // namespace
