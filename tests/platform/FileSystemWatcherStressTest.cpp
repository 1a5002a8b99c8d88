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

    // On a loaded machine the twenty short rounds may all be over before a save reached the
    // listener, so one more round then waits for one.
    for (int i = 0; i < 20 || (i == 20 && listener.calls == 0); ++i)
    {
        FileSystemWatcher watcher;
        ASSERT_TRUE (watcher.addFolder (folder));
        watcher.coalesceEvents (i % 2 == 0 ? 0 : 5);
        watcher.addListener (&listener);

        if (i < 20)
            support::pumpMessagesFor (20);
        else
            support::pumpMessagesUntil ([&listener] { return listener.calls > 0; }, 30000);

        watcher.removeListener (&listener);
    }

    running = false;
    writer.join();
    folder.deleteRecursively();

    EXPECT_GT (listener.calls, 0);
}
} // namespace
