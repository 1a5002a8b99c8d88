#include "platform/DetachedProcess.h"

#include "support/ChildProcesses.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST (DetachedProcess, StartsWhatCanRunAndLeavesNoChildBehind)
{
    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        bool started;
        juce::String logged;
    };

    const Case cases[] = {
        { "a program that runs", { "true", "an argument" }, true, {} },
        { "a missing program", { "zerno-no-such-program", "x" }, false,
          "ERROR Could not start \"zerno-no-such-program x\": No such file or directory" },
        { "no arguments", {}, false, "ERROR Could not start \"\": no program named" },
        { "an empty name", { "", "x" }, false, "ERROR Could not start \" x\": no program named" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const testsupport::LogCapture log;
        const auto childrenBefore = testsupport::countChildProcesses();

        EXPECT_EQ (DetachedProcess::start (c.arguments), c.started);

        // Checked at once: the middle process is reaped before the start returns, and
        // the program is the system's child from then on, running or not.
        EXPECT_EQ (testsupport::countChildProcesses(), childrenBefore);
        EXPECT_EQ (log.linesStartingWith ("ERROR"),
                   c.logged.isEmpty() ? juce::StringArray() : juce::StringArray { c.logged });
    }
}
} // namespace
