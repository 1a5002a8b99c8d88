/*
 * Stress test of ZernoNonAraPlaybackRenderer writing captures to WAV files. A background thread
 * processes 64-sample blocks at 8 kHz as fast as it can. Each block it changes the play head's
 * playing state, tempo and bar start, and updates PlayHeadState before calling process. The test
 * thread runs 20 capture rounds; each stays open for 200 blocks while snapshots are drained and
 * the audio volume changes. Every file's sample count must equal the result's length in seconds
 * times the rate.
 */
#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"
#include "model/Identifiers.h"
#include "plugin/processor/PlayHeadState.h"
#include "support/CaptureFixtures.h"
#include "support/CerrCapture.h"
#include "support/PlaybackFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

// A play head whose position the audio thread sets directly each block; getPosition returns it by
// value.
class ChangingPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    PositionInfo position;
};

// The audio thread runs blocks as fast as it can, the host's tempo and bar moving all the
// time, while the message thread starts and stops captures, drains snapshots and changes
// the track's mix. Each capture's file holds what its result says.
TEST (ZernoNonAraPlaybackRendererStressTest, CapturesAgainstFullSpeedBlocks)
{
    constexpr double rate = 8000.0;
    constexpr int blockSize = 64;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("zerno-renderer-stress", "");
    ASSERT_TRUE (folder.createDirectory());

    testsupport::CerrCapture dropoutLines;
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel model { tree };
    model.addGroup ("T", "T", 0);
    testplayback::PianoFactory pianos;
    juce::MidiKeyboardState keyboard;
    PlayHeadState playHeadState;
    ChangingPlayHead playHead;

    ZernoNonAraPlaybackRenderer renderer (&pianos.factory, model, keyboard);
    renderer.setGroupName ("T");
    renderer.getMidiRenderer().syncGroupSettings ("T");
    renderer.prepareToPlay (rate, blockSize, 2);

    std::atomic<bool> finished { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int b = 0; ! finished.load(); ++b)
        {
            const auto seconds = b * blockSize / rate;
            // The host plays 280 of every 300 blocks, then stops for 20.
            playHead.position.setIsPlaying (b % 300 < 280);
            playHead.position.setTimeInSeconds (seconds);
            playHead.position.setBpm (100.0 + b % 7);
            // The bar start moves by four quarter notes every five blocks.
            playHead.position.setPpqPositionOfLastBarStart (4.0 * (b / 5));
            playHeadState.update (std::optional<PositionInfo> (playHead.position), false);

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);

            renderer.process (block, &playHead, playHeadState);
            ++blocks;
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        const auto file = folder.getChildFile ("take-" + juce::String (round) + ".wav");
        renderer.startCapture (file);

        // Each capture spans at least 200 blocks, 200 × 64 / 8000 = 1.6 s of audio.
        const auto until = blocks.load() + 200;

        while (blocks.load() < until)
        {
            renderer.drainTransportSnapshots();
            model.setAudioPlayVol (0, (float) (round % 3) * 0.5f);
            std::this_thread::yield();
        }

        const auto result = renderer.stopCapture();
        ASSERT_EQ (result.filePath, file.getFullPathName());
        // For example, a lengthSeconds of 1.6 must match a file of 12800 samples.
        EXPECT_EQ (testcapture::readWav (file).audio.getNumSamples(), std::llround (result.lengthSeconds * rate));
        EXPECT_FALSE (renderer.getTransportSnapshots().empty());
    }

    // The flag ends the audio loop; join waits for the thread before the folder is deleted.
    finished = true;
    audio.join();
    folder.deleteRecursively();
}
} // namespace
