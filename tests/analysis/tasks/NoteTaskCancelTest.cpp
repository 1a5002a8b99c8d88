// A cancel while a note task's model runs stops the run through the runtime's terminate flag,
// and nothing of the stopped run is reported as an error, neither in the log nor by the
// runtime on standard error.

#include "analysis/tasks/AudioToMidiTask.h"
#include "analysis/tasks/AudioToMidiTask_NonAra.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"
#include "support/TestAudio.h"
#include "support/analysis/FailingModels.h"
#include "support/analysis/StepSignallingAnalysis.h"
#include "support/analysis/SyntheticAudioReader.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace
{
/** The analysis with the slow test model, which tells the test when its model run starts. */
using SlowModelAnalysis = testsupport::StepSignallingAnalysis<testsupport::ModelBytesAlgorithm>;
constexpr float progressBeforeModelRun = 0.15f;
// The slow model runs for minutes unless it is stopped; a stop takes milliseconds.
constexpr std::chrono::seconds cancelBound { 120 };

struct NoteTaskCancel : public ::testing::Test
{
    /** A capture task over one second of a tone. */
    std::unique_ptr<AnalysisTask> makeCaptureTask (std::unique_ptr<ZernoProcessingAlgorithm> algorithm)
    {
        auto task = std::make_unique<AudioToMidiTask_NonAra> ("Capture", juce::Array<juce::File> { juce::File ("/captures/take.wav") },
                                                              "general", PitchProfile {}, false, formats, std::move (algorithm));
        task->readers.push_back (std::make_unique<SyntheticAudioReader> (16000.0, 1, 16000, SyntheticAudioReader::sine (440.0, 16000.0)));
        return task;
    }

    /** An ARA task over a region of one second of a tone. */
    std::unique_ptr<AnalysisTask> makeAraTask (std::unique_ptr<ZernoProcessingAlgorithm> algorithm)
    {
        auto* source = host.addAudioSource (testsupport::sineAudio (440.0, 48000.0, 48000), 48000.0);
        host.enableSamplesAccess (source, true);
        auto* region = host.addPlaybackRegion (host.addAudioModification (source), sequence, 0.0, 1.0);

        auto task = std::make_unique<AudioToMidiTask> (sequence, region, "general", PitchProfile {}, false, std::move (algorithm));
        task->readers.push_back (std::make_unique<ara::HostAudioReader> (source));
        return task;
    }

    juce::AudioFormatManager formats;
    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ara::ARARegionSequence* sequence = host.addRegionSequence ("Bass");
};
} // namespace

TEST_F (NoteTaskCancel, ACancelFromAnotherThreadStopsTheRunningModelWithoutAnError)
{
    using MakeTask = std::unique_ptr<AnalysisTask> (NoteTaskCancel::*) (std::unique_ptr<ZernoProcessingAlgorithm>);
    const std::pair<const char*, MakeTask> cases[] = {
        { "capture", &NoteTaskCancel::makeCaptureTask },
        { "ARA", &NoteTaskCancel::makeAraTask },
    };

    ASSERT_GT (TestModels::slow().getSize(), 0u) << "the build makes the test models";

    for (const auto& [what, makeTask] : cases)
    {
        SCOPED_TRACE (what);
        const testsupport::LogCapture log;
        const testsupport::HangGuard guard ("the model run to start and its cancel to return", cancelBound);
        auto analysis = std::make_unique<SlowModelAnalysis> (progressBeforeModelRun, TestModels::slow());
        auto& slow = *analysis;
        const auto task = (this->*makeTask) (std::move (analysis));

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        task->startAnalysis();
        slow.stepPassed.wait();
        // Into the model's loop, where the runtime sees the stop and logs it when allowed to.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        task->cancelAnalysis(); // waits for the worker
        const auto printed = testing::internal::GetCapturedStdout();
        const auto errors = testing::internal::GetCapturedStderr();

        ASSERT_NE (slow.lastResult, nullptr);
        EXPECT_TRUE (slow.lastResult->activations.empty());
        EXPECT_EQ (slow.lastResult->notes, nullptr);
        EXPECT_TRUE (slow.getRunner().wasRunStopped()) << "the model ran to its end";
        EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty()) << log.linesStartingWith ("").joinIntoString ("\n");
        EXPECT_EQ (printed, "");
        EXPECT_EQ (errors, "");
    }
}
