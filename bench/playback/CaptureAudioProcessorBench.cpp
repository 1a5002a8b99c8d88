#include "playback/capture/CaptureAudioProcessor.h"
#include "support/BlockLoad.h"
#include "support/CaptureFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace testcapture;

// The audio thread's share of capturing stereo at 48 kHz: one pushBlock per 512-sample
// block while the writer thread writes the file. The capture restarts every 5 s of audio,
// outside the measured time, so the ring never overflows (a full ring would only skip the
// copy). "load%" is the push time as a share of the block's 10.67 ms.
void BM_CapturePushStereo48k (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zerno-capture-bench", "");
    folder.createDirectory();
    const auto file = folder.getChildFile ("bench.wav");

    auto capture = CaptureAudioProcessor::create();
    capture->prepare (benchsupport::sampleRate, 2);
    capture->start (file);

    juce::AudioBuffer<float> block (2, benchsupport::blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < benchsupport::blockSize; ++i)
            block.setSample (c, i, signalSample (c, i));

    constexpr int blocksPerCapture = (int) (5.0 * benchsupport::sampleRate / benchsupport::blockSize);
    int blocksInCapture = 0;

    benchsupport::measureBlocks (state, [&] { capture->pushBlock (block); }, [&]
    {
        if (++blocksInCapture == blocksPerCapture)
        {
            capture->stop();
            capture->start (file);
            blocksInCapture = 0;
        }
    });

    const auto dropped = capture->getDroppedSamples();
    capture->stop();
    folder.deleteRecursively();

    if (dropped > 0)
        state.SkipWithError ("the writer fell behind; the figure would leave out the copy");
}

BENCHMARK (BM_CapturePushStereo48k)->Unit (benchmark::kMicrosecond)->UseManualTime();
} // namespace
