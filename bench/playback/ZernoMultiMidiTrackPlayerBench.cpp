#include "playback/midi/ZernoMultiMidiTrackPlayer.h"
#include "support/BlockLoad.h"
#include "support/PlaybackFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace testplayback;

constexpr int numTracks = 10;
constexpr float trackSeconds = 60.0f;

// Ten tracks of dense piano notes in 512-sample blocks at 48 kHz. "load%" is the time of
// one block as a share of the block's 10.67 ms of audio, on one core.
void BM_PlayerTenDenseTracks (benchmark::State& state)
{
    PianoFactory pianos;
    ZernoMultiMidiTrackPlayer player (&pianos.factory);
    player.prepareToPlay (benchsupport::blockSize, benchsupport::sampleRate);
    std::vector<std::shared_ptr<MidiTrack>> tracks;

    for (int t = 0; t < numTracks; ++t)
        tracks.push_back (addPianoTrack (player, pianos, "G|" + juce::String (t), denseNoteList (t, trackSeconds)));

    juce::AudioBuffer<float> buffer (2, benchsupport::blockSize);
    const juce::AudioSourceChannelInfo info (buffer);
    const auto renderBlock = [&]
    {
        buffer.clear();
        player.getNextAudioBlock (info);

        if (player.position.load() > (int) ((trackSeconds - 1.0f) * benchsupport::sampleRate))
            jumpTo (player, 1.0);
    };

    for (int i = 0; i < (int) (2.0 * benchsupport::sampleRate / benchsupport::blockSize); ++i)
        renderBlock();

    for (const auto& track : tracks)
        if (busyVoices (*track) != TbSynth::numVoices)
            state.SkipWithError ("not every voice is busy");

    benchsupport::measureBlocks (state, renderBlock,
                                 [&] { benchmark::DoNotOptimize (buffer.getReadPointer (0)); });
}

BENCHMARK (BM_PlayerTenDenseTracks)->Unit (benchmark::kMicrosecond)->UseManualTime();
} // namespace
