#include "playback/capture/CaptureAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/CaptureFixtures.h"
#include "support/CerrCapture.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace testcapture;

class CaptureAudioProcessorTest : public ::testing::Test
{
protected:
    juce::File fileNamed (const juce::String& name) const { return folder.getChildFile (name); }

    /** A capture prepared for the rate and channel count and started on the file, writing
        through the opener when one is given.
    */
    static std::unique_ptr<CaptureAudioProcessor> startCapture (double rate, int channels, const juce::File& file,
                                                                CaptureAudioProcessor::StreamOpener opener = {})
    {
        auto capture = opener != nullptr ? CaptureAudioProcessor::create (std::move (opener))
                                         : CaptureAudioProcessor::create();
        capture->prepare (rate, channels);
        capture->start (file);
        return capture;
    }

    juce::TemporaryFile folderHolder;
    juce::File folder = [this]
    {
        auto f = folderHolder.getFile();
        f.createDirectory();
        return f;
    }();

    ~CaptureAudioProcessorTest() override { folder.deleteRecursively(); }
};

struct FormatCase
{
    int channels;
    double sampleRate;
};

// The file holds exactly what was pushed, block sizes 1 to 4096 included, within 16-bit
// rounding, at the prepared rate and channel count.
TEST_F (CaptureAudioProcessorTest, FileEqualsThePushedSignal)
{
    for (const auto format : { FormatCase { 1, 44100.0 }, FormatCase { 2, 44100.0 }, FormatCase { 1, 96000.0 },
                               FormatCase { 2, 96000.0 }, FormatCase { 2, 48000.0 } })
    {
        SCOPED_TRACE (juce::String (format.channels) + " channels at " + juce::String (format.sampleRate));
        const auto file = fileNamed ("signal.wav");
        auto capture = startCapture (format.sampleRate, format.channels, file);
        ASSERT_TRUE (capture->isRunning());

        SignalPusher pusher (format.channels, variedBlockSizes (200));
        pusher.pushAtLeast (*capture, (juce::int64) (3 * format.sampleRate));
        const auto pushed = pusher.getPosition();

        EXPECT_EQ (capture->stop(), file.getFullPathName());
        EXPECT_FALSE (capture->isRunning());
        EXPECT_EQ (capture->getTotalSamples(), pushed);
        EXPECT_EQ (capture->getWrittenSamples(), pushed);
        EXPECT_EQ (capture->getDroppedSamples(), 0);

        const auto wav = readWav (file);
        ASSERT_TRUE (wav.readable);
        EXPECT_EQ (wav.sampleRate, format.sampleRate);
        EXPECT_EQ (wav.bitsPerSample, 16);
        EXPECT_FALSE (wav.floatingPoint);
        EXPECT_EQ (wav.audio.getNumChannels(), format.channels);
        ASSERT_EQ (wav.audio.getNumSamples(), pushed);
        EXPECT_EQ (firstMismatch (wav.audio, 0, (int) pushed, 0), pushed);
    }
}

// 3 s of stereo at 48 kHz in host-sized blocks: 144000 frames.
TEST_F (CaptureAudioProcessorTest, ThreeSecondsOfStereoAt48k)
{
    const auto file = fileNamed ("three.wav");
    auto capture = startCapture (48000.0, 2, file);
    SignalPusher pusher (2, { 480 });
    pusher.pushAtLeast (*capture, 144000);
    capture->stop();

    EXPECT_EQ (capture->getTotalSamples(), 144000);
    EXPECT_EQ (readWav (file).audio.getNumSamples(), 144000);
}

// A writer that falls more than the ring behind: the samples that did not fit become
// silence at their place, counted and logged once, and the audio after the gap stays aligned.
TEST_F (CaptureAudioProcessorTest, SlowWriterLeavesAlignedSilence)
{
    constexpr double rate = 44100.0;
    const auto ringCapacity = (juce::int64) (CaptureAudioProcessor::ringSeconds * rate) - 1;
    TestDisk disk;
    const auto file = fileNamed ("slow.wav");
    testsupport::CerrCapture log;
    auto capture = startCapture (rate, 2, file, disk.opener());

    disk.hold();
    SignalPusher pusher (2, variedBlockSizes (50, 3));
    const auto heldStarts = pusher.pushAtLeast (*capture, (juce::int64) (12 * rate));
    const auto pushedWhileHeld = pusher.getPosition();
    EXPECT_EQ (capture->getDroppedSamples(), pushedWhileHeld - ringCapacity);

    // Once the writer has caught up, the next blocks go to the ring again.
    disk.release();
    const auto caughtUp = [&] { return capture->getWrittenSamples() >= pushedWhileHeld; };

    for (int waited = 0; ! caughtUp() && waited < 10000; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_TRUE (caughtUp());
    auto starts = pusher.pushAtLeast (*capture, (juce::int64) (2 * rate));
    starts.insert (starts.begin(), heldStarts.begin(), heldStarts.end());
    capture->stop();

    const auto total = pusher.getPosition();
    EXPECT_EQ (capture->getTotalSamples(), total);
    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumSamples(), total);

    // Exact up to the ring's capacity, silent from there to the first whole block the
    // ring could take again, exact from there on.
    const auto gapStart = (int) ringCapacity;
    EXPECT_EQ (firstMismatch (wav.audio, 0, gapStart, 0), gapStart);
    const auto gapEnd = endOfSilence (wav.audio, gapStart, (int) total);
    EXPECT_EQ (gapEnd - gapStart, capture->getDroppedSamples());
    EXPECT_GE (gapEnd, pushedWhileHeld);
    EXPECT_NE (std::find (starts.begin(), starts.end(), (juce::int64) gapEnd), starts.end());
    EXPECT_EQ (firstMismatch (wav.audio, gapEnd, (int) total, 0), total);

    EXPECT_EQ (log.countLinesStartingWith ("ERROR Capture could not keep up"), 1);
}

// The audio thread's side of a capture is real-time safe, also once the ring has overflowed
// and samples are owed: no allocation, no free, and per block exactly one lock, the
// writer's wake-up event inside the capture object.
TEST_F (CaptureAudioProcessorTest, PushAllocatesNothingAndLocksOnlyTheWakeUpEvent)
{
    if (! support::LockCounter::isAvailable())
        GTEST_SKIP() << "mutex functions cannot be replaced in this build";

    constexpr double rate = 8000.0;
    constexpr int blocks = 2000;
    TestDisk disk;
    testsupport::CerrCapture log;
    auto capture = startCapture (rate, 2, fileNamed ("realtime.wav"), disk.opener());
    ASSERT_TRUE (capture->isRunning());

    disk.hold();
    SignalPusher pusher (2, variedBlockSizes (64, 7));
    int allocations = -1, frees = -1, locks = -1, locksElsewhere = -1;
    {
        support::AllocationCounter allocationCounter;
        support::LockCounter lockCounter;

        for (int b = 0; b < blocks; ++b)
            pusher.pushNextBlock (*capture);

        lockCounter.stop();
        allocationCounter.stop();
        allocations = allocationCounter.getAllocations();
        frees = allocationCounter.getFrees();
        locks = lockCounter.getLocks();
        locksElsewhere = lockCounter.countLocksOutside (capture.get(), sizeof (CaptureAudioProcessor));
    }

    const auto ringCapacity = (juce::int64) (CaptureAudioProcessor::ringSeconds * rate) - 1;
    EXPECT_EQ (capture->getDroppedSamples(), pusher.getPosition() - ringCapacity); // it did overflow
    disk.release();
    capture->stop();
    EXPECT_EQ (capture->getWrittenSamples(), pusher.getPosition());

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (frees, 0);
    EXPECT_EQ (locks, blocks);
    EXPECT_EQ (locksElsewhere, 0);
}

TEST_F (CaptureAudioProcessorTest, StartStopAndRestartWriteSeparateFiles)
{
    const auto first = fileNamed ("first.wav");
    auto capture = startCapture (44100.0, 2, first);
    SignalPusher firstPusher (2, { 256 });
    firstPusher.pushAtLeast (*capture, 10000);

    // A second start while running neither reopens the file nor resets the count.
    capture->start (fileNamed ("ignored.wav"));
    EXPECT_FALSE (fileNamed ("ignored.wav").exists());
    EXPECT_EQ (capture->getTotalSamples(), firstPusher.getPosition());
    firstPusher.pushAtLeast (*capture, 5000);
    const auto firstLength = (int) firstPusher.getPosition();
    EXPECT_EQ (capture->stop(), first.getFullPathName());

    // Pushing while idle changes nothing.
    firstPusher.pushAtLeast (*capture, 1000);
    EXPECT_EQ (capture->getTotalSamples(), firstLength);

    const auto second = fileNamed ("second.wav");
    capture->start (second);
    EXPECT_EQ (capture->getTotalSamples(), 0);
    SignalPusher secondPusher (2, { 1000 });
    secondPusher.pushAtLeast (*capture, 3000);
    EXPECT_EQ (capture->stop(), second.getFullPathName());

    const auto firstWav = readWav (first);
    ASSERT_EQ (firstWav.audio.getNumSamples(), firstLength);
    EXPECT_EQ (firstMismatch (firstWav.audio, 0, firstLength, 0), firstLength);

    const auto secondWav = readWav (second);
    ASSERT_EQ (secondWav.audio.getNumSamples(), 3000);
    EXPECT_EQ (firstMismatch (secondWav.audio, 0, 3000, 0), 3000);
}

// A held block keeps the part asked for, wherever it starts, also where the held samples
// wrap at the ring's end; what nothing followed keeps its part for the last; the audio
// after it follows on directly.
TEST_F (CaptureAudioProcessorTest, AHeldBlockKeepsThePartAskedFor)
{
    constexpr double rate = 1000.0; // a ring of 10,000 samples
    constexpr int before = 9900, heldLength = 300;
    constexpr juce::int64 heldSignal = 50000, afterSignal = 70000;

    enum class Then
    {
        keep,       // keepHeldSamples (kept)
        pushNext,   // the next block keeps it all
        hostStops,  // keepHeldSamplesIfLast (kept), keepHeldBlock
        stop        // keepHeldSamplesIfLast (kept), stop
    };

    struct Case
    {
        const char* what;
        juce::Range<int> stored, kept;
        Then then;
        juce::Range<int> file; // of the held block's samples
    };

    const Case cases[] {
        { "all of it", { 0, heldLength }, { 0, heldLength }, Then::keep, { 0, heldLength } },
        { "from its middle, moved back over the ring's end", { 0, heldLength }, { 50, 250 }, Then::keep, { 50, 250 } },
        { "from after the ring's end", { 0, heldLength }, { 150, heldLength }, Then::keep, { 150, heldLength } },
        { "stored from sample 20, kept from 60", { 20, heldLength }, { 60, 200 }, Then::keep, { 60, 200 } },
        { "nothing", { 0, heldLength }, { 100, 100 }, Then::keep, { 0, 0 } },
        { "a part that reaches outside what was stored", { 20, heldLength }, { 0, 400 }, Then::keep, { 20, heldLength } },
        { "the next block keeps all that was stored", { 20, heldLength }, { 60, 200 }, Then::pushNext, { 20, heldLength } },
        { "a host stop keeps the part for the last", { 0, heldLength }, { 10, 40 }, Then::hostStops, { 10, 40 } },
        { "Stop Capture keeps the part for the last", { 0, heldLength }, { 30, 280 }, Then::stop, { 30, 280 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = fileNamed ("held.wav");
        auto capture = startCapture (rate, 2, file);

        // Drained block by block, so the ring has room to hold and its write position
        // stands 100 samples before the ring's end.
        SignalPusher pusher (2, { 100 });

        while (pusher.getPosition() < before)
        {
            pusher.pushNextBlock (*capture);

            for (int waited = 0; capture->getWrittenSamples() < pusher.getPosition() && waited < 10000; ++waited)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        juce::AudioBuffer<float> held (2, heldLength), next (2, 100);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < heldLength; ++i)
                held.setSample (ch, i, signalSample (ch, heldSignal + i));

            for (int i = 0; i < next.getNumSamples(); ++i)
                next.setSample (ch, i, signalSample (ch, afterSignal + i));
        }

        capture->holdBlock (held, c.stored, c.then == Then::keep ? juce::Range<int> { 0, heldLength } : c.stored);
        EXPECT_EQ (capture->getTotalSamples(), before) << "held samples are not counted";

        if (c.then == Then::keep)
            capture->keepHeldSamples (c.kept);
        else if (c.then != Then::pushNext)
            capture->keepHeldSamplesIfLast (c.kept);

        if (c.then == Then::hostStops)
            capture->keepHeldBlock();

        const auto followed = c.then != Then::stop;

        if (followed)
            capture->pushBlock (next);

        capture->stop();

        const auto heldKept = c.file.getLength();
        const auto frames = before + heldKept + (followed ? next.getNumSamples() : 0);
        EXPECT_EQ (capture->getTotalSamples(), frames);
        const auto wav = readWav (file);
        ASSERT_EQ (wav.audio.getNumSamples(), frames);
        EXPECT_EQ (firstMismatch (wav.audio, 0, before, 0), before);
        EXPECT_EQ (firstMismatch (wav.audio, before, before + heldKept, heldSignal + c.file.getStart() - before), before + heldKept);
        EXPECT_EQ (firstMismatch (wav.audio, before + heldKept, frames, afterSignal - before - heldKept), frames);
    }
}

TEST_F (CaptureAudioProcessorTest, StopWithoutStartChangesNothing)
{
    auto capture = CaptureAudioProcessor::create();
    EXPECT_EQ (capture->stop(), juce::String());

    capture->prepare (44100.0, 2);
    EXPECT_EQ (capture->stop(), juce::String());
    EXPECT_FALSE (capture->isRunning());
    EXPECT_EQ (capture->getTotalSamples(), 0);
}

// Every instance is prepared, and again at each change of the host's format; few ever
// capture. Only a start makes the ring of ten seconds.
TEST_F (CaptureAudioProcessorTest, OnlyAStartMakesTheRing)
{
    auto capture = CaptureAudioProcessor::create();
    support::AllocationCounter preparing;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        capture->prepare (rate, 2);

    preparing.stop();
    EXPECT_EQ (preparing.getBytesAllocated(), 0u);

    support::AllocationCounter starting;
    capture->start (fileNamed ("ring.wav"));
    starting.stop();
    EXPECT_GE (starting.getBytesAllocated(), (size_t) CaptureAudioProcessor::ringSeconds * 96000 * 2 * sizeof (float));
    capture->stop();
}

// Starting on an existing file replaces it instead of appending a second WAV to it.
TEST_F (CaptureAudioProcessorTest, StartReplacesAnExistingFile)
{
    const auto file = fileNamed ("existing.wav");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100000)));

    auto capture = startCapture (44100.0, 1, file);
    SignalPusher pusher (1, { 441 });
    pusher.pushAtLeast (*capture, 4410);
    capture->stop();

    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumSamples(), 4410);
    EXPECT_EQ (firstMismatch (wav.audio, 0, 4410, 0), 4410);
}

// Blocks the host flagged silent are written as zeros whatever their memory holds.
TEST_F (CaptureAudioProcessorTest, BlocksFlaggedSilentBecomeZeros)
{
    const auto file = fileNamed ("silent.wav");
    auto capture = startCapture (44100.0, 2, file);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    capture->pushBlock (block);
    SignalPusher pusher (2, { 512 });
    pusher.pushNextBlock (*capture);
    capture->stop();

    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumSamples(), 1024);
    EXPECT_EQ (endOfSilence (wav.audio, 0, 1024), 512);
}

// A mono block into a stereo capture fills the second channel with silence.
TEST_F (CaptureAudioProcessorTest, MissingChannelsAreSilent)
{
    const auto file = fileNamed ("mono-into-stereo.wav");
    auto capture = startCapture (44100.0, 2, file);
    SignalPusher pusher (1, { 300 });
    pusher.pushAtLeast (*capture, 3000);
    capture->stop();

    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumChannels(), 2);
    EXPECT_EQ (wav.audio.findMinMax (1, 0, 3000), juce::Range<float>());
    EXPECT_LE (std::abs (wav.audio.getSample (0, 10) - signalSample (0, 10)), sixteenBitStep * 1.001f);
}

// A file that cannot be opened, or a capture without channels, is a failed start: the
// capture stays idle, says why in one line, and stop gives no path.
TEST_F (CaptureAudioProcessorTest, FailedStartLeavesTheCaptureIdle)
{
    struct FailCase
    {
        const char* name;
        int channels;
        juce::File file;
    };

    const FailCase cases[] = {
        { "missing folder", 2, folder.getChildFile ("no-such-folder").getChildFile ("x.wav") },
        { "a folder", 2, folder },
        { "no channels", 0, fileNamed ("no-channels.wav") },
    };

    for (const auto& failCase : cases)
    {
        SCOPED_TRACE (failCase.name);
        testsupport::CerrCapture log;
        auto capture = CaptureAudioProcessor::create();
        capture->prepare (44100.0, failCase.channels);
        capture->start (failCase.file);

        EXPECT_FALSE (capture->isRunning());
        SignalPusher pusher (2, { 100 });
        pusher.pushNextBlock (*capture);
        EXPECT_EQ (capture->getTotalSamples(), 0);
        EXPECT_EQ (capture->stop(), juce::String());
        EXPECT_EQ (log.countLinesStartingWith ("ERROR Capture"), 1);
    }
}

// The disk fills up in the middle of a capture: one ERROR line, and the file stays a valid
// WAV of exactly the audio that reached it.
TEST_F (CaptureAudioProcessorTest, WriteFailureKeepsAValidFileOfWhatWasWritten)
{
    TestDisk disk;
    disk.byteLimit = 200001; // an odd size: the last frame on disk is cut in half
    const auto file = fileNamed ("full.wav");
    testsupport::CerrCapture log;
    auto capture = startCapture (44100.0, 2, file, disk.opener());

    SignalPusher pusher (2, variedBlockSizes (30, 5));
    pusher.pushAtLeast (*capture, 3 * 44100);
    EXPECT_EQ (capture->stop(), file.getFullPathName());

    EXPECT_TRUE (capture->hasWriteFailed());
    EXPECT_EQ (log.countLinesStartingWith ("ERROR Capture could not write"), 1);
    EXPECT_EQ (log.countLinesStartingWith ("ERROR"), 1);

    const auto wav = readWav (file);
    ASSERT_TRUE (wav.readable);
    const auto frames = wav.audio.getNumSamples();
    EXPECT_GT (frames, 40000);
    EXPECT_LT ((juce::int64) frames * 4, 200001);
    EXPECT_EQ (capture->getWrittenSamples(), frames);
    EXPECT_EQ (file.getSize() % 2, 0);
    EXPECT_EQ (firstMismatch (wav.audio, 0, frames, 0), frames);
}

// A prepare while a capture runs keeps the running ring and applies the new format to the
// next capture.
TEST_F (CaptureAudioProcessorTest, PrepareWhileRunningWaitsForTheNextStart)
{
    const auto first = fileNamed ("before.wav");
    auto capture = startCapture (44100.0, 2, first);
    SignalPusher pusher (2, { 512 });
    pusher.pushAtLeast (*capture, 5120);

    capture->prepare (96000.0, 1);
    EXPECT_EQ (capture->getSampleRate(), 44100.0);
    pusher.pushAtLeast (*capture, 5120);
    capture->stop();

    const auto firstWav = readWav (first);
    EXPECT_EQ (firstWav.sampleRate, 44100.0);
    ASSERT_EQ (firstWav.audio.getNumSamples(), 10240);
    EXPECT_EQ (firstMismatch (firstWav.audio, 0, 10240, 0), 10240);

    const auto second = fileNamed ("after.wav");
    capture->start (second);
    SignalPusher monoPusher (1, { 512 });
    monoPusher.pushAtLeast (*capture, 1024);
    capture->stop();

    const auto secondWav = readWav (second);
    EXPECT_EQ (secondWav.sampleRate, 96000.0);
    EXPECT_EQ (secondWav.audio.getNumChannels(), 1);
    EXPECT_EQ (secondWav.audio.getNumSamples(), 1024);
}

// A writer stuck for longer than stop's 5 s is waited for (one line), never cut off while
// it still writes; the file ends complete.
TEST_F (CaptureAudioProcessorTest, StopWaitsForAWriterStuckLongerThanFiveSeconds)
{
    TestDisk disk;
    const auto file = fileNamed ("stuck.wav");
    testsupport::CerrCapture log;
    auto capture = startCapture (44100.0, 1, file, disk.opener());

    disk.hold();
    SignalPusher pusher (1, { 512 });
    pusher.pushAtLeast (*capture, 20000);

    std::thread unstick ([&disk]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5600));
        disk.release();
    });

    EXPECT_EQ (capture->stop(), file.getFullPathName());
    unstick.join();

    EXPECT_EQ (log.countLinesStartingWith ("ERROR Capture writer still busy"), 1);
    const auto wav = readWav (file);
    ASSERT_EQ (wav.audio.getNumSamples(), pusher.getPosition());
    EXPECT_EQ (firstMismatch (wav.audio, 0, (int) pusher.getPosition(), 0), pusher.getPosition());
}
} // namespace
