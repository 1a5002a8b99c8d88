#include "playback/capture/CaptureAudioProcessor.h"
#include "support/CaptureFixtures.h"
#include "support/CerrCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace testcapture;

// The audio thread pushes blocks as fast as it can while the message thread starts, stops
// and re-prepares captures; the writer thread writes at full speed and, with a ring of a
// low rate, falls behind now and then. Every file must hold exactly the samples counted.
TEST (CaptureAudioProcessorStressTest, CapturesStartAndStopUnderFullSpeedPushing)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zerno-capture-stress", "");
    ASSERT_TRUE (folder.createDirectory());

    testsupport::CerrCapture dropoutLines;
    auto capture = CaptureAudioProcessor::create();
    capture->prepare (4000.0, 2);

    std::atomic<bool> finished { false };
    std::atomic<juce::int64> pushedBlocks { 0 };

    std::thread audio ([&]
    {
        SignalPusher pusher (2, variedBlockSizes (64, 11));

        while (! finished.load())
        {
            pusher.pushNextBlock (*capture);
            [[maybe_unused]] const auto count = capture->getTotalSamples();
            ++pushedBlocks;
        }
    });

    int dropouts = 0;

    for (int round = 0; round < 16; ++round)
    {
        const auto file = folder.getChildFile ("capture-" + juce::String (round) + ".wav");
        capture->start (file);
        ASSERT_TRUE (capture->isRunning());

        const auto blocksAtStart = pushedBlocks.load();

        while (pushedBlocks.load() < blocksAtStart + 50)
            std::this_thread::yield();

        if (round % 5 == 2)
            capture->prepare (round % 2 == 0 ? 4000.0 : 8000.0, 2);

        std::this_thread::sleep_for (std::chrono::milliseconds (round % 7));
        EXPECT_EQ (capture->stop(), file.getFullPathName());

        const auto wav = readWav (file);
        ASSERT_TRUE (wav.readable);
        EXPECT_EQ (wav.audio.getNumSamples(), capture->getTotalSamples());
        dropouts += capture->getDroppedSamples() > 0 ? 1 : 0;

        if (round % 3 == 0)
            capture->prepare (round % 2 == 0 ? 4000.0 : 6000.0, 2);
    }

    finished = true;
    audio.join();
    folder.deleteRecursively();
    RecordProperty ("capturesWithDropouts", dropouts);
}
} // namespace
