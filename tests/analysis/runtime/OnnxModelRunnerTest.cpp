#include "analysis/runtime/OnnxModelRunner.h"
#include "support/LogCapture.h"
#include "support/StderrLines.h"
#include "support/TestModels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using testing::HasSubstr;
using testing::StartsWith;
using testsupport::linesStartingWith;
using testsupport::stderrLinesOf;

TEST (OnnxModelRunnerSession, LoadingTwiceHoldsOnlyTheNewSession)
{
    const auto model = TestModels::ramp();
    ASSERT_GT (model.getSize(), 0u);

    OnnxModelRunner runner;
    EXPECT_EQ (runner.getSession(), nullptr);

    ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    std::weak_ptr<OrtSession> first = runner.getSession();

    ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    EXPECT_TRUE (first.expired());
    EXPECT_NE (runner.getSession(), nullptr);
    EXPECT_EQ (runner.getSession().use_count(), 2); // the runner's and this copy
}

TEST (OnnxModelRunnerSession, CorruptModelFailsWithOneLineAndKeepsThePreviousSession)
{
    const auto model = TestModels::ramp();
    ASSERT_GT (model.getSize(), 0u);

    juce::MemoryBlock garbage (64);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (0xA5 ^ i);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "garbage", garbage },
        { "truncated", juce::MemoryBlock (model.getData(), model.getSize() / 2) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        OnnxModelRunner runner;
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
        const auto held = runner.getSession();

        bool loaded = true;
        const auto output = stderrLinesOf ([&] { loaded = runner.createSession (bytes.getData(), bytes.getSize()); });

        // The runtime may add warnings of its own; this system writes exactly one line.
        const auto errors = linesStartingWith (output, "ERROR");
        EXPECT_FALSE (loaded);
        ASSERT_EQ (errors.size(), 1) << output.joinIntoString ("\n");
        EXPECT_THAT (errors[0].toStdString(), StartsWith ("ERROR Loading model: "));
        EXPECT_GT (errors[0].length(), juce::String ("ERROR Loading model: ").length()) << "the runtime's message is missing";
        EXPECT_EQ (runner.getSession(), held);
    }
}

TEST (OnnxModelRunnerSession, EnvironmentIsCreatedOnceForManySessions)
{
    const auto model = TestModels::ramp();

    // A binding of its own, so that no other test's environments count.
    OnnxRuntimeBinding binding (getPluginFolder().getChildFile (OnnxRuntimeBinding::libraryFileName));

    for (int i = 0; i < 4; ++i)
    {
        OnnxModelRunner runner (binding);
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    }

    EXPECT_EQ (binding.getNumEnvironmentsCreated(), 1);
    EXPECT_EQ (binding.getEnvironment(), binding.getEnvironment());
}

namespace
{
constexpr float rowStep = 40000.0f; // the ramp model's offset between rows

/** A buffer whose every sample holds the number of its frame, which the ramp model echoes. */
std::vector<float> frameRamp (int numSamples)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (int i = 0; i < numSamples; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (i / OnnxModelRunner::frameSize);

    return samples;
}

class RampModelRun : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto model = TestModels::ramp();
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    }

    const Block2d<float>& matrix (const char* name) const { return *results.activations.at (name); }

    struct LoggedRun
    {
        bool succeeded;
        juce::StringArray errors;  // the log's "ERROR" lines
        std::string printed;       // what reached the process's standard output
    };

    /** Runs the model with a log open, as a document of the plug-in has one, and the
        host's standard output watched. */
    LoggedRun runLogged (const std::vector<float>& samples)
    {
        const testsupport::LogCapture log;
        testing::internal::CaptureStdout();
        const auto succeeded = runner.run (samples.data(), static_cast<int> (samples.size()), results);
        return { succeeded, log.linesStartingWith ("ERROR"), testing::internal::GetCapturedStdout() };
    }

    /** The first column of a matrix row whose value differs from expected (c), or -1. */
    template <typename Expected>
    int firstMismatch (const char* name, int row, Expected&& expected) const
    {
        const auto& m = matrix (name);

        for (int c = 0; c < m.cols; ++c)
            if (m.getRow (row)[c] != expected (c))
                return c;

        return -1;
    }

    OnnxModelRunner runner;
    AAudioToPitch::OutputResults results;
};
} // namespace

TEST_F (RampModelRun, ChunksMeetAtTheMiddleOfTheirOverlap)
{
    struct Case
    {
        int numSamples;
        int chunksRun;
    };

    // Short buffers are padded; a buffer of at least one chunk length is stepped by
    // 412.8 s; a last chunk shorter than the 7.2 s overlap lies inside the one before.
    const Case cases[] = {
        { 1'000, 1 },
        { 6'719'999, 1 },
        { 6'720'000, 2 },
        { 13'324'799, 2 },
        { 13'324'800, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numSamples);
        const auto samples = frameRamp (c.numSamples);
        ASSERT_TRUE (runner.run (samples.data(), c.numSamples, results));

        const auto padded = std::max (c.numSamples, OnnxModelRunner::minimumBlock);
        const auto columns = (padded + 383) / 384;
        ASSERT_EQ (results.activations.size(), 3u);

        for (const auto* name : { "onset", "velocity", "note" })
        {
            EXPECT_EQ (matrix (name).rows, 88) << name;
            EXPECT_EQ (matrix (name).cols, columns) << name;
        }

        // Every column holds the frame of the same number, whichever chunk wrote it.
        for (int row = 0; row < 88; ++row)
        {
            const auto expectedOnset = [&] (int column)
            {
                const auto inBuffer = column * OnnxModelRunner::frameSize < c.numSamples;
                return static_cast<float> (inBuffer ? column : 0) + rowStep * static_cast<float> (row);
            };

            ASSERT_EQ (firstMismatch ("onset", row, expectedOnset), -1) << "row " << row;
            ASSERT_EQ (firstMismatch ("velocity", row, [] (int) { return 0.1f; }), -1) << "row " << row;
        }

        // The frame number within the chunk shows which chunk wrote a column: a later
        // chunk starting at frame s writes from column s + 150 on.
        const auto expectedNote = [&] (int column)
        {
            auto chunkStartFrame = 0;

            for (int chunk = 1; chunk < c.chunksRun; ++chunk)
            {
                const auto start = chunk * OnnxModelRunner::chunkStep / OnnxModelRunner::frameSize;

                if (column >= start + OnnxModelRunner::seamSkip)
                    chunkStartFrame = start;
            }

            return static_cast<float> (column - chunkStartFrame);
        };

        EXPECT_EQ (firstMismatch ("note", 0, expectedNote), -1);
        EXPECT_EQ (firstMismatch ("note", 87, expectedNote), -1);
    }
}

TEST_F (RampModelRun, FailingSecondChunkKeepsTheFirstChunksColumns)
{
    constexpr int numSamples = 13'324'799;
    auto samples = frameRamp (numSamples);
    samples[OnnxModelRunner::chunkStep] = -5.0f; // trips the model when it starts a chunk

    const auto run = runLogged (samples);

    // The runtime's own message, in the log: the host's standard output is not the log.
    EXPECT_FALSE (run.succeeded);
    ASSERT_EQ (run.errors.size(), 1);
    EXPECT_GT (run.errors[0].length(), juce::String ("ERROR: ").length()) << "the runtime's message is missing";
    EXPECT_EQ (run.printed, "");

    const auto firstChunkColumns = OnnxModelRunner::chunkLength / OnnxModelRunner::frameSize;
    EXPECT_EQ (matrix ("note").cols, 34'700);
    EXPECT_EQ (firstMismatch ("note", 0, [&] (int c) { return c < firstChunkColumns ? static_cast<float> (c) : 0.0f; }), -1);
}

TEST_F (RampModelRun, OutputsOfTheWrongShapeFailTheRun)
{
    for (const auto* file : { "rows_87.onnx", "batch_2.onnx", "rank_2.onnx" })
    {
        SCOPED_TRACE (file);
        const auto model = TestModels::load (file);
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));

        const auto run = runLogged (frameRamp (10'000));

        EXPECT_FALSE (run.succeeded);
        ASSERT_EQ (run.errors.size(), 1);
        EXPECT_THAT (run.errors[0].toStdString(), StartsWith ("ERROR: the model's output \"onset\""));
        EXPECT_EQ (run.printed, "");
    }
}

TEST (OnnxModelRunnerRun, WithoutSessionReturnsFalseAndLeavesResultsAlone)
{
    OnnxModelRunner runner;
    AAudioToPitch::OutputResults results;
    const auto kept = std::make_shared<Block2d<float>> (88, 3);
    results.activations["note"] = kept;

    const std::vector<float> samples (4096, 0.5f);
    EXPECT_FALSE (runner.run (samples.data(), static_cast<int> (samples.size()), results));
    ASSERT_EQ (results.activations.size(), 1u);
    EXPECT_EQ (results.activations["note"], kept);
}
