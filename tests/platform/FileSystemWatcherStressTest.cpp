#include "platform/FileSystemWatcher.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct CountingListener : FileSystemWatcher::Listener
{
    void fileChanged (const juce::File&, FileSystemWatcher::FileSystemEvent) override { ++calls; }
    int calls = 0;
};

// Watchers come and go on the message thread while another process keeps saving.
TEST (FileSystemWatcherStressTest, WatchersStopCleanlyWhileFilesKeepChanging)
{
    juce::TemporaryFile temporaryFolder;
    const auto folder = temporaryFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());

    std::atomic<bool> running { true };
    std::thread writer ([&]
    {
        for (int i = 0; running; ++i)
        {
            folder.getChildFile ("file" + juce::String (i % 5) + ".txt").replaceWithText (juce::String (i));
            juce::Thread::sleep (1);
        }
    });

    CountingListener listener;
    int rounds = 0, callsInTheShortRounds = 0;

    // On a loaded machine the twenty short rounds may all be over before a save reached the
    // listener, so one more round then waits for one.
    for (int i = 0; i < 20 || (i == 20 && listener.calls == 0); ++i)
    {
        ++rounds;

        FileSystemWatcher watcher;
        ASSERT_TRUE (watcher.addFolder (folder));
        watcher.coalesceEvents (i % 2 == 0 ? 0 : 5);
        watcher.addListener (&listener);

        if (i < 20)
            support::pumpMessagesFor (20);
        else
            support::pumpMessagesUntil ([&listener] { return listener.calls > 0; }, 30000);

        watcher.removeListener (&listener);

        if (i == 19)
            callsInTheShortRounds = listener.calls;
    }

    running = false;
    writer.join();
    folder.deleteRecursively();

    EXPECT_GT (listener.calls, 0);
    EXPECT_EQ (rounds, callsInTheShortRounds > 0 ? 20 : 21) << "twenty short rounds, and one that waits only when they heard nothing";
}
} // namespace
