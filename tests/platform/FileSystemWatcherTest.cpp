/*
 * Checks a folder watcher that reports file changes to listeners through the message loop, after a
 * coalescing delay. The fixture makes a temporary folder, watches it with 100 ms coalescing and
 * records every callback. Tests change files, pump messages until a callback arrives or for a
 * fixed time, then check counts and event kinds. They cover coalescing, saving by rename,
 * deletion, removed and missing folders, and events dropped when the watcher is destroyed.
 */
#include "platform/FileSystemWatcher.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Event = FileSystemWatcher::FileSystemEvent;

// Keeps every callback in arrival order; countFor counts the events reported for one file.
struct RecordingListener : FileSystemWatcher::Listener
{
    void fileChanged (const juce::File& file, Event event) override { files.push_back ({ file, event }); }
    void folderChanged (const juce::File& folder) override { folders.push_back (folder); }

    int countFor (const juce::File& file) const
    {
        return (int) std::count_if (files.begin(), files.end(), [&] (const auto& e) { return e.first == file; });
    }

    std::vector<std::pair<juce::File, Event>> files;
    std::vector<juce::File> folders;
};

class FileSystemWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (watcher.addFolder (folder));
        watcher.coalesceEvents (100);
        watcher.addListener (&listener);
    }

    void TearDown() override
    {
        watcher.removeListener (&listener);
        folder.deleteRecursively();
    }

    juce::TemporaryFile temporaryFolder;
    // Depends on temporaryFolder being declared first, since members are initialised in
    // declaration order. The path names a temporary file, which SetUp creates as a directory.
    juce::File folder = temporaryFolder.getFile();
    FileSystemWatcher watcher;
    RecordingListener listener;
};

TEST_F (FileSystemWatcherTest, ReportsEachChangedFileOnceAfterTheCoalescingTime)
{
    const auto file = folder.getChildFile ("values.txt");
    const auto startTime = juce::Time::getMillisecondCounter();

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (file.appendText ("x"));

    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return ! listener.files.empty(); }));
    // Twenty appends give one report, and not before 100 ms, because events are held back for the
    // coalescing window.
    EXPECT_GE (juce::Time::getMillisecondCounter() - startTime, 100u);

    // A further 300 ms with no second report shows the burst was merged into one event.
    support::pumpMessagesFor (300);
    EXPECT_EQ (listener.countFor (file), 1);
    EXPECT_EQ (listener.folders, std::vector<juce::File> { folder });
}

TEST_F (FileSystemWatcherTest, SeesAFileRenamedIntoTheFolderUnderItsNewName)
{
    // How the framework saves a file: write a temporary file, rename it over the target.
    const auto target = folder.getChildFile ("settings.xml");
    ASSERT_TRUE (target.replaceWithText ("new contents"));

    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return listener.countFor (target) > 0; }));

    support::pumpMessagesFor (200);
    ASSERT_EQ (listener.countFor (target), 1);

    const auto reported = std::find_if (listener.files.begin(), listener.files.end(),
                                        [&] (const auto& e) { return e.first == target; });
    // The save is reported under the target's name as the new name of a rename, not as a
    // modification.
    EXPECT_EQ (reported->second, Event::fileRenamedNewName);
}

TEST_F (FileSystemWatcherTest, ReportsDeletionAndIgnoresRemovedFolders)
{
    const auto file = folder.getChildFile ("gone.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return listener.countFor (file) > 0; }));
    // Cleared so that the deletion check only sees events from after the file was created.
    listener.files.clear();

    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return listener.countFor (file) > 0; }));
    EXPECT_EQ (listener.files.back().second, Event::fileDeleted);

    listener.files.clear();
    // After the folder is removed, a new file there must produce nothing within 300 ms.
    watcher.removeFolder (folder);
    ASSERT_TRUE (folder.getChildFile ("unwatched.txt").replaceWithText ("x"));
    support::pumpMessagesFor (300);
    EXPECT_TRUE (listener.files.empty());
}

TEST (FileSystemWatcher, AMissingFolderCannotBeWatched)
{
    FileSystemWatcher watcher;
    EXPECT_FALSE (watcher.addFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getNonexistentChildFile ("missing", "")));
}

TEST (FileSystemWatcher, DestroyingItDropsUndeliveredEvents)
{
    juce::TemporaryFile temporaryFolder;
    const auto folder = temporaryFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    RecordingListener listener;

    {
        FileSystemWatcher watcher;
        ASSERT_TRUE (watcher.addFolder (folder));
        watcher.coalesceEvents (0);
        watcher.addListener (&listener);

        ASSERT_TRUE (folder.getChildFile ("a.txt").replaceWithText ("x"));
        // The thread sleeps without pumping messages, so the watcher's events are still queued
        // when its destructor runs at the closing brace.
        juce::Thread::sleep (50); // let the watcher's thread queue the events
    }

    // The listener outlives the watcher, so an empty record after pumping means the queued events
    // were dropped, not delivered late.
    support::pumpMessagesFor (200);
    EXPECT_TRUE (listener.files.empty());
    folder.deleteRecursively();
}
} // namespace
