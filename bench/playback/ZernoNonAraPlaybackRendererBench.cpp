#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"
#include "model/Identifiers.h"
#include "plugin/processor/PlayHeadState.h"
#include "support/BlockLoad.h"
#include "support/CaptureFixtures.h"
#include "support/PlaybackFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

class SteadyPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    PositionInfo position;
};

// The whole audio-thread path of a block while a capture records stereo at 48 kHz: the
// capture's copy, the transport snapshot's change test (a new bar every 2 s at 120 bpm)
// and the on-screen keyboard's idle synth. The capture restarts every 5 s of audio outside
// the measured time, so the writer keeps up. "load%" is the block's time as a share of
// its 10.67 ms.
void BM_NonAraRendererCapturingStereo48k (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zerno-renderer-bench", "");
    folder.createDirectory();
    const auto file = folder.getChildFile ("bench.wav");

    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    testplayback::PianoFactory pianos;
    juce::MidiKeyboardState keyboard;
    PlayHeadState playHeadState;
    SteadyPlayHead playHead;
    ZernoNonAraPlaybackRenderer renderer (&pianos.factory, model, keyboard);
    renderer.prepareToPlay (benchsupport::sampleRate, benchsupport::blockSize, 2);
    renderer.startCapture (file);

    juce::AudioBuffer<float> input (2, benchsupport::blockSize);
    juce::AudioBuffer<float> block (2, benchsupport::blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < benchsupport::blockSize; ++i)
            input.setSample (c, i, testcapture::signalSample (c, i));

    constexpr int blocksPerCapture = (int) (5.0 * benchsupport::sampleRate / benchsupport::blockSize);
    juce::int64 blockIndex = 0;
    playHead.position.setIsPlaying (true);
    playHead.position.setBpm (120.0);

    const auto setUpBlock = [&]
    {
        const auto seconds = (double) (blockIndex * benchsupport::blockSize) / benchsupport::sampleRate;
        playHead.position.setTimeInSeconds (seconds);
        playHead.position.setPpqPosition (seconds * 2.0);
        playHead.position.setPpqPositionOfLastBarStart (4.0 * std::floor (seconds / 2.0));
        block.makeCopyOf (input, true);
    };

    setUpBlock();
    benchsupport::measureBlocks (state, [&]
    {
        playHeadState.update (std::optional<PositionInfo> (playHead.position), false);
        renderer.process (block, &playHead, playHeadState);
    }, [&]
    {
        if (++blockIndex % blocksPerCapture == 0)
        {
            renderer.stopCapture();
            renderer.startCapture (file);
        }

        setUpBlock();
    });

    const auto dropped = renderer.getCapture()->getDroppedSamples();
    renderer.stopCapture();
    folder.deleteRecursively();

    if (dropped > 0)
        state.SkipWithError ("the writer fell behind; the figure would leave out the copy");
}

BENCHMARK (BM_NonAraRendererCapturingStereo48k)->Unit (benchmark::kMicrosecond)->UseManualTime();
} // namespace
