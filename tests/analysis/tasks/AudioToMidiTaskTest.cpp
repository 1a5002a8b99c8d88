/*
 * Tests the capture (non-ARA) audio to MIDI task over synthetic readers. The fixture names clips
 * clip0.wav, clip1.wav and so on under the track Capture, uses the general model and attaches one
 * reader per clip, in clip order. By default it uses the Ovf algorithm at 16 kHz mono. The tests
 * cover per-clip results, a reader that throws, a cancel in the middle of a clip, failing models,
 * non-finite samples, and silent or very quiet takes, checking results, shown note starts and log
 * lines.
 */
#include "analysis/tasks/AudioToMidiTask_NonAra.h"
#include "analysis/tasks/StoredNoteRecord.h"
#include "plugin/state/PitchDataRecord.h"
#include "support/LogCapture.h"
#include "support/analysis/FailingModels.h"
#include "support/analysis/QuietAudio.h"
#include "support/analysis/RunAnalysisTask.h"
#include "support/analysis/SyntheticAudioReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

namespace
{
using SampleFunction = SyntheticAudioReader::SampleFunction;

struct NoteTaskFixture : public ::testing::Test
{
    // Each clip pairs a frame count with the function that gives each sample; the algorithm, rate
    // and channel count apply to every clip.
    std::unique_ptr<AudioToMidiTask_NonAra> makeTask (std::vector<std::pair<juce::int64, SampleFunction>> clips,
                                                      std::unique_ptr<ZernoProcessingAlgorithm> algorithm = std::make_unique<OvfProcessingAlgorithm>(),
                                                      double rate = 16000.0, int channels = 1)
    {
        juce::Array<juce::File> files;

        for (size_t i = 0; i < clips.size(); ++i)
            files.add (juce::File ("/captures").getChildFile ("clip" + juce::String ((int) i) + ".wav"));

        PitchProfile profile;
        profile.modelName = "general";
        auto task = std::make_unique<AudioToMidiTask_NonAra> ("Capture", files, "general", profile, true, formats,
                                                              std::move (algorithm));

        for (auto& [length, samples] : clips)
            task->readers.push_back (std::make_unique<SyntheticAudioReader> (rate, channels, length, samples));

        return task;
    }

    juce::AudioFormatManager formats;
};

/** Start times of the notes shown at the "general" model's default sensitivity. */
std::vector<double> shownNoteStarts (const AAudioToPitch::OutputResults& result)
{
    std::vector<double> starts;

    // A null note list, as from a failed or too-short clip, gives no starts.
    if (result.notes != nullptr)
        for (const auto& note : result.notes->byStart)
            if (note->strength >= 0.6f)
                starts.push_back (note->startTime);

    return starts;
}
} // namespace

TEST_F (NoteTaskFixture, OneResultPerClipInClipOrder)
{
    // Clips of 1 s, 0.25 s and 1.5 s at 16 kHz.
    auto task = makeTask ({ { 16000, SyntheticAudioReader::sine (440.0, 16000.0) },
                            { 4000, SyntheticAudioReader::sine (440.0, 16000.0) },
                            { 24000, SyntheticAudioReader::sine (220.0, 16000.0) } });
    testsupport::runToEnd (*task);

    ASSERT_EQ (task->results.size(), 3u);

    for (const auto& result : task->results)
        ASSERT_NE (result, nullptr);

    // A quarter of a second is too short to analyse: no matrices, no notes.
    EXPECT_TRUE (task->results[1]->activations.empty());
    EXPECT_EQ (task->results[1]->notes, nullptr);
    // A clip too short to analyse does not mark the task as cancelled.
    EXPECT_FALSE (task->isCancelled());
}

TEST_F (NoteTaskFixture, AnExceptionEndsTheWorkerAndKeepsEarlierResults)
{
    const auto throwing = [] (juce::int64 frame, int) -> float
    {
        // Throws once the read passes frame 1000, so the second clip fails partway through.
        if (frame > 1000)
            throw std::runtime_error ("device vanished");

        return 0.0f;
    };

    auto task = makeTask ({ { 16000, SyntheticAudioReader::sine (440.0, 16000.0) },
                            { 16000, throwing },
                            { 16000, SyntheticAudioReader::sine (440.0, 16000.0) } });
    testsupport::runToEnd (*task);

    // Only the first clip's result is left: the worker stops at the exception, and the third clip
    // is never analysed.
    EXPECT_EQ (task->results.size(), 1u);
}

TEST_F (NoteTaskFixture, CancellingDuringAnEntryDropsItAndStopsBeforeTheNext)
{
    std::atomic<bool> secondClipReached { false };
    std::atomic<int> thirdClipReads { 0 };
    // Set before the worker starts, so the second clip's sample function can poll the task.
    AudioToMidiTask_NonAra* running = nullptr;

    // The second clip holds its reads until the task is cancelled.
    const auto waitsForCancel = [&] (juce::int64, int)
    {
        secondClipReached = true;

        // Holds the worker inside a read until the test's cancel has been made.
        while (! running->isCancelled())
            std::this_thread::yield();

        return 0.0f;
    };

    const auto counted = [&] (juce::int64, int) { ++thirdClipReads; return 0.0f; };

    auto task = makeTask ({ { 16000, SyntheticAudioReader::sine (440.0, 16000.0) },
                            { 16000, waitsForCancel },
                            { 16000, counted } });
    running = task.get();
    task->startAnalysis();

    while (! secondClipReached)
        std::this_thread::yield();

    // The isFinished check right after this call expects the worker to be done by the time
    // cancelAnalysis returns.
    task->cancelAnalysis();

    EXPECT_TRUE (task->isFinished());
    // Even the first clip's finished result is dropped by the cancel, and the third clip is never
    // read.
    EXPECT_TRUE (task->results.empty());
    EXPECT_EQ (thirdClipReads, 0);
}

TEST_F (NoteTaskFixture, AModelThatFailsGivesOneErrorLineAndAResultWithoutMatrices)
{
    for (auto& failure : testsupport::modelFailures())
    {
        SCOPED_TRACE (failure.what);
        ASSERT_TRUE (failure.what == "missing model" || failure.model.getSize() > 0) << "the build makes the test models";

        // A single two-second tone, passed through each failing model in turn.
        auto task = makeTask ({ { 32000, SyntheticAudioReader::sine (440.0, 16000.0) } },
                              std::make_unique<testsupport::ModelBytesAlgorithm> (std::move (failure.model)));
        const testsupport::LogCapture log;
        testsupport::runToEnd (*task);

        ASSERT_EQ (task->results.size(), 1u);
        ASSERT_NE (task->results[0], nullptr);
        EXPECT_TRUE (task->results[0]->activations.empty());
        EXPECT_EQ (task->results[0]->notes, nullptr);
        EXPECT_FALSE (isStorableNoteResult (task->results[0]));
        EXPECT_EQ (log.linesStartingWith ("ERROR Note analysis abandoned").size(), 1);
        // Any extra ERROR lines must come from the runner, as counted by each failure case.
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1 + failure.runnerErrorLines)
            << log.linesStartingWith ("").joinIntoString ("\n");
    }
}

TEST_F (NoteTaskFixture, NonFiniteSamplesInACaptureCostOnlyTheNotesAroundThem)
{
    constexpr double rate = 16000.0;
    const auto melody = SyntheticAudioReader::melody (rate);
    const auto damaged = [melody] (juce::int64 frame, int channel)
    {
        // 100 NaN frames starting at 5 s, then a single infinity at 6 s.
        if (frame >= 5 * 16000 && frame < 5 * 16000 + 100)
            return std::numeric_limits<float>::quiet_NaN();

        return frame == 6 * 16000 ? std::numeric_limits<float>::infinity() : melody (frame, channel);
    };

    auto task = makeTask ({ { 10 * 16000, melody }, { 10 * 16000, damaged } });
    testsupport::runToEnd (*task);
    ASSERT_EQ (task->results.size(), 2u);

    // Notes starting between 4.5 s and 6.5 s, around both damaged spots, are left out of both
    // lists.
    const auto nearTheDamage = [] (double start) { return start > 4.5 && start < 6.5; };
    auto expected = shownNoteStarts (*task->results[0]);
    auto found = shownNoteStarts (*task->results[1]);
    std::erase_if (expected, nearTheDamage);
    std::erase_if (found, nearTheDamage);

    EXPECT_GE (expected.size(), 14u) << "the melody's notes are found";
    // Outside that window, the damaged clip must show as many notes as the clean one.
    EXPECT_EQ (found.size(), expected.size());
}

TEST_F (NoteTaskFixture, ASilentTakeIsAnAnalysisWithoutNotesAndAQuietOneKeepsItsNotes)
{
    // Five minutes of a stereo 16-bit take's dither, digital silence, and a melody at about
    // -80 dBFS in 24-bit steps, at 44.1 kHz.
    constexpr double rate = 44100.0;
    const auto melody = SyntheticAudioReader::melody (rate);
    const auto quietMelody = [melody] (juce::int64 frame, int channel)
    {
        // Scales by 2e-4 and rounds to steps of 1/8388608 (2^23), the resolution of 24-bit
        // samples.
        return std::round (melody (frame, channel) * 2.0e-4f * 8388608.0f) / 8388608.0f;
    };

    // 300 s of dither, 2 s of zeros and 10 s of the quiet melody, all stereo at 44.1 kHz.
    auto task = makeTask ({ { (juce::int64) (300 * rate), testsupport::silentTakeDither },
                            { (juce::int64) (2 * rate), [] (juce::int64, int) { return 0.0f; } },
                            { (juce::int64) (10 * rate), quietMelody } },
                          std::make_unique<OvfProcessingAlgorithm>(), rate, 2);
    const testsupport::LogCapture log;
    testsupport::runToEnd (*task);

    ASSERT_EQ (task->results.size(), 3u);

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& result = task->results[i];
        ASSERT_TRUE (isStorableNoteResult (result)) << "stored as an analysis, not skipped as a failed one";
        EXPECT_TRUE (result->silent);
        EXPECT_TRUE (result->notes->byStart.empty());
        // Builds the stored record from the silent result and checks that it holds a note matrix.
        EXPECT_TRUE (holdsNoteMatrix (*makeStoredNoteRecord (*result))) << "a restored state takes the clip as analysed";
    }

    // The quiet melody is not treated as silent and keeps its notes.
    EXPECT_FALSE (task->results[2]->silent);
    EXPECT_GE (shownNoteStarts (*task->results[2]).size(), 14u) << "the melody's notes are found";

    EXPECT_EQ (log.linesStartingWith ("Audio to MIDI analysis of ").joinIntoString ("\n"),
               "Audio to MIDI analysis of clip0.wav of track Capture: silent (its peak is at or below -84 dBFS), no notes\n"
               "Audio to MIDI analysis of clip1.wav of track Capture: silent (its peak is at or below -84 dBFS), no notes");
    // The silent clips are logged as plain lines, never as errors.
    EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty());
}
