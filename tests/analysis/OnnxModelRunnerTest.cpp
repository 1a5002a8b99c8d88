/*
 * Checks how OnnxModelRunner handles sessions, using the small ramp test model. A second good load
 * replaces the held session. A failed load leaves the earlier session in place and writes exactly
 * one error line. Many runners share one runtime environment. stderrOf and errorLines work as a
 * pair: the first captures everything a load prints to standard error, and the second keeps only
 * the lines that start with ERROR, so the runtime's own warnings are not counted.
 */
#include "analysis/OnnxModelRunner.h"
#include "support/TestModels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testing::StartsWith;

namespace
{
/** Runs a load and returns what it wrote to standard error. */
template <typename Statement>
std::string stderrOf (Statement&& statement)
{
    // The statement runs between the start and the end of the capture, so everything it writes to
    // standard error, including the runtime's own messages, ends up in the returned string.
    testing::internal::CaptureStderr();
    statement();
    return testing::internal::GetCapturedStderr();
}

juce::StringArray errorLines (const std::string& output)
{
    juce::StringArray lines;

    // The output is split at line breaks. A line counts only if it begins with ERROR, so a message
    // that contains the word later on is ignored.
    for (const auto& line : juce::StringArray::fromLines (juce::String (output)))
        if (line.startsWith ("ERROR"))
            lines.add (line);

    return lines;
}
} // namespace

TEST (OnnxModelRunnerSession, LoadingTwiceHoldsOnlyTheNewSession)
{
    const auto model = TestModels::ramp();
    ASSERT_GT (model.getSize(), 0u);

    OnnxModelRunner runner;
    EXPECT_EQ (runner.getSession(), nullptr);

    ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    // A weak pointer watches the first session without keeping it alive. Its expiry after the
    // second load shows that the runner let go of it instead of holding both.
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

    // Fills 64 bytes with a pattern that depends only on the index, so every run feeds the loader
    // the same non-model input.
    juce::MemoryBlock garbage (64);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (0xA5 ^ i);

    // Three bad inputs: unrelated bytes, the first half of the valid model, and a zero-length
    // block, which must fail the same way as the others.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "garbage", garbage },
        { "truncated", juce::MemoryBlock (model.getData(), model.getSize() / 2) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        // Each case gets a fresh runner loaded with the good model, so the pointer checked at the
        // end is that case's own session.
        OnnxModelRunner runner;
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
        const auto held = runner.getSession();

        bool loaded = true;
        const auto output = stderrOf ([&] { loaded = runner.createSession (bytes.getData(), bytes.getSize()); });

        // The runtime may add warnings of its own; this system writes exactly one line.
        const auto errors = errorLines (output);
        EXPECT_FALSE (loaded);
        ASSERT_EQ (errors.size(), 1) << output;
        EXPECT_THAT (errors[0].toStdString(), StartsWith ("ERROR Loading model: "));
        EXPECT_GT (errors[0].length(), juce::String ("ERROR Loading model: ").length()) << "the runtime's message is missing";
        // Compares pointers, so the failed load must leave the very same session object, not just
        // some session.
        EXPECT_EQ (runner.getSession(), held);
    }
}

TEST (OnnxModelRunnerSession, EnvironmentIsCreatedOnceForManySessions)
{
    const auto model = TestModels::ramp();

    for (int i = 0; i < 4; ++i)
    {
        OnnxModelRunner runner;
        ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
    }

    // The count belongs to the binding's process-wide singleton. It stays 1 only if no earlier
    // test in the run created a second environment either.
    EXPECT_EQ (OnnxRuntimeBinding::getInstance().getNumEnvironmentsCreated(), 1);
    // The free function and the singleton must hand out the same environment.
    EXPECT_EQ (getOrtEnvironment(), OnnxRuntimeBinding::getInstance().getEnvironment());
}
