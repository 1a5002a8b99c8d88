#include "plugin/logging/DocumentLog.h"
#include "plugin/logging/Logging.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Analysis threads log while documents open and close on the message thread.
TEST (LoggingStressTest, LinesFromWorkerThreadsSurviveLogsOpeningAndClosing)
{
    // In a plug-in the desktop exists long before a document opens. Made here first, its
    // one-off start-up (a child process asking for the dark-mode setting) stays out of the
    // threads under test, where ThreadSanitizer mistakes the reuse of its pipe's file
    // descriptor by a log file for a race.
    juce::Desktop::getInstance();

    std::atomic<bool> running { true };
    std::vector<std::thread> workers;

    for (int t = 0; t < 4; ++t)
    {
        workers.emplace_back ([&running, t]
        {
            while (running)
                logLine ("worker " + juce::String (t));
        });
    }

    for (int i = 0; i < 20; ++i)
    {
        DocumentLog first;
        DocumentLog second;
        logLine ("document " + juce::String (i));
    }

    running = false;

    for (auto& worker : workers)
        worker.join();

    EXPECT_LE (DocumentLog::getLogFolder().getNumberOfChildFiles (juce::File::findFiles, "Zerno_*.txt"),
               DocumentLog::numLogFilesKept);
}
} // namespace
