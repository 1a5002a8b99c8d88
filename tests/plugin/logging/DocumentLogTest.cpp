/*
 * Tests DocumentLog, the per-document log file. It checks where the log opens and under what name,
 * the welcome and machine lines it starts with, and which open log receives logLine. It also
 * checks that the host's standard output is left alone, and that closing prunes the folder to the
 * newest logs while keeping files any process still holds open. SetUp empties the folder so file
 * counts are exact. writeOldLog fakes earlier logs with names in the log pattern and back-dated
 * modification times, because pruning goes by age. A forked child takes a shared flock to hold a
 * file from another process.
 */
#include "plugin/logging/DocumentLog.h"
#include "plugin/logging/Logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

class DocumentLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only files the test itself writes are then counted by the prune checks.
        DocumentLog::getLogFolder().deleteRecursively();
    }

    static juce::String contentsOf (const juce::File& file)
    {
        return file.loadFileAsString();
    }

    static juce::StringArray linesOf (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addLines (contentsOf (file));
        return lines;
    }

    /** An old log of the folder, last changed hoursAgo. */
    static juce::File writeOldLog (int number, int hoursAgo)
    {
        // The number becomes a two-digit field of a name matching the pattern the prune checks
        // count, so each old log gets a distinct name.
        auto file = DocumentLog::getLogFolder().getChildFile ("Zerno_2020-01-01_00-00-"
                                                              + juce::String (number).paddedLeft ('0', 2) + ".txt");
        EXPECT_TRUE (file.replaceWithText ("old"));
        setHoursAgo (file, hoursAgo);
        return file;
    }

    static void setHoursAgo (const juce::File& file, int hoursAgo)
    {
        // Pruning ranks logs by modification time, so moving it back makes the file older without
        // waiting.
        EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo)));
    }
};

/** A child process that holds a file the way a document of another host process holds
    its log, until this object is destroyed. */
class LockingChildProcess
{
public:
    explicit LockingChildProcess (const juce::File& file)
    {
        const auto path = file.getFullPathName().toStdString();
        // The ready pipe carries one byte from the child saying whether it took the lock; the
        // release pipe blocks the child until the parent closes its write end.
        int ready[2] = {}, release[2] = {};

        // If a pipe fails, child stays -1 and locked false, so isLocked reports false and the
        // destructor waits for nothing.
        if (::pipe2 (ready, O_CLOEXEC) != 0 || ::pipe2 (release, O_CLOEXEC) != 0)
            return;

        child = ::fork();

        // fork returns 0 in the child and the child's pid in the parent.
        if (child == 0)
        {
            // Only system calls here: the test process has other threads.
            ::close (release[1]);
            const auto descriptor = ::open (path.c_str(), O_RDONLY);
            // One means both the open and the shared lock succeeded; anything else reports zero.
            const char held = descriptor >= 0 && ::flock (descriptor, LOCK_SH) == 0 ? 1 : 0;
            [[maybe_unused]] const auto written = ::write (ready[1], &held, 1);
            char ignored = 0;
            // Returns when every write end is closed; the child closed its own copy above, so the
            // parent's close in the destructor is what ends it.
            [[maybe_unused]] const auto got = ::read (release[0], &ignored, 1); // until the parent lets go
            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (release[0]);
        releaseEnd = release[1];
        char held = 0;
        // The parent closed its ready write end first, so a child that dies before writing gives
        // end-of-file here and locked stays false.
        locked = child > 0 && ::read (ready[0], &held, 1) == 1 && held == 1;
        ::close (ready[0]);
    }

    ~LockingChildProcess()
    {
        ::close (releaseEnd);

        if (child > 0)
            ::waitpid (child, nullptr, 0);
    }

    bool isLocked() const { return locked; }

private:
    pid_t child = -1;
    int releaseEnd = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (LockingChildProcess)
};

TEST_F (DocumentLogTest, OpensADateStampedFileInTheUsersLogFolder)
{
    DocumentLog log;
    const auto file = log.getLogFile();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (file.getParentDirectory(), home.getChildFile (".config/CorvaneRerer/Zerno/logs"));
    EXPECT_THAT (file.getFileName().toStdString(),
                 MatchesRegex (R"(Zerno_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\.txt)"));

    // A second log opened in the same second gets a name of its own.
    DocumentLog second;
    // Two logs opened in the same second still get different names.
    EXPECT_NE (second.getLogFile(), file);
    EXPECT_TRUE (second.getLogFile().existsAsFile());
}

TEST_F (DocumentLogTest, StartsWithTheWelcomeMessageAndTheMachineDescription)
{
    DocumentLog log;
    const auto text = contentsOf (log.getLogFile());
    const auto lines = linesOf (log.getLogFile());

    EXPECT_THAT (DocumentLog::getWelcomeMessage().toStdString(),
                 MatchesRegex (R"(Zerno 1\.2\.01  ---  Build date: [A-Z][a-z]{2} [0-9]{1,2} [0-9]{4})"));
    EXPECT_TRUE (lines.contains (DocumentLog::getWelcomeMessage()));
    EXPECT_TRUE (lines.contains (juce::SystemStats::getOperatingSystemName()));

    // The CPU line directly follows the operating system line.
    const auto cpuLine = lines[lines.indexOf (juce::SystemStats::getOperatingSystemName()) + 1];
    EXPECT_THAT (cpuLine.toStdString(), MatchesRegex (R"(CPU: [0-9]+MHz  Cores: [0-9]+  [0-9]+MB)"));

    for (const auto* label : { "Device type:      ", "CPU vendor:       ", "CPU has SSE4.1:   ",
                               "CPU has Neon:     ", "User region:      ", "User language:    ",
                               "File System roots: ", "Free space in home folder: " })
        EXPECT_THAT (text.toStdString(), HasSubstr (std::string ("\r\n") + label)) << label;

    // The orientation line closes the block, followed by an empty line.
    EXPECT_THAT (text.toStdString(), HasSubstr ("Orientation: Upright\r\n\r\n"));
}

TEST_F (DocumentLogTest, LinesGoToTheNewestOpenLogUntilAnyLogCloses)
{
    auto first = std::make_unique<DocumentLog>();
    const auto firstFile = first->getLogFile();
    logLine ("line for the first");

    auto second = std::make_unique<DocumentLog>();
    const auto secondFile = second->getLogFile();
    // The second log is now the newest, so the line goes there and not to the first.
    logLine ("line for the second");

    // Closing either document leaves the process without a current log.
    first.reset();
    // With the first closed there is no current log, so this line is written nowhere.
    logLine ("line for nobody");

    EXPECT_THAT (contentsOf (firstFile).toStdString(), HasSubstr ("line for the first"));
    EXPECT_THAT (contentsOf (firstFile).toStdString(), Not (HasSubstr ("line for the second")));
    EXPECT_THAT (contentsOf (secondFile).toStdString(), HasSubstr ("line for the second"));
    EXPECT_THAT (contentsOf (secondFile).toStdString(), Not (HasSubstr ("line for nobody")));
}

TEST_F (DocumentLogTest, TheHostsStandardOutputStaysItsOwnWhileDocumentsAreOpen)
{
    // A host prints its own results to std::cout while documents are open and after
    // they closed: every line reaches the host's stream and none goes into a log.
    auto* hostBuffer = std::cout.rdbuf();
    testing::internal::CaptureStdout();

    auto first = std::make_unique<DocumentLog>();
    auto second = std::make_unique<DocumentLog>();
    const juce::File logFiles[] { first->getLogFile(), second->getLogFile() };
    std::cout << "host: two documents open" << std::endl;
    // DocumentLog did not replace std::cout's buffer, which would have diverted the host's output.
    EXPECT_EQ (std::cout.rdbuf(), hostBuffer);

    second.reset();
    std::cout << "host: one document open" << std::endl;

    first.reset();
    std::cout << "host: none open" << std::endl;

    const auto printed = testing::internal::GetCapturedStdout();
    // All three host lines arrive in order, whether two, one or no documents are open.
    EXPECT_EQ (printed, "host: two documents open\nhost: one document open\nhost: none open\n");

    for (const auto& file : logFiles)
        EXPECT_THAT (contentsOf (file).toStdString(), Not (HasSubstr ("host:"))) << file.getFileName();
}

struct PruneCase
{
    int oldLogFiles;
    int expectedLogFilesAfterClose;
};

class DocumentLogPruneTest : public DocumentLogTest,
                             public ::testing::WithParamInterface<PruneCase>
{
};

TEST_P (DocumentLogPruneTest, KeepsTheNewestLogFilesAndNothingElseIsTouched)
{
    const auto folder = DocumentLog::getLogFolder();
    ASSERT_TRUE (folder.createDirectory());

    juce::Array<juce::File> oldLogs;

    // Log i is 100 - i hours old, so lower indices are older and are pruned first.
    for (int i = 0; i < GetParam().oldLogFiles; ++i)
        oldLogs.add (writeOldLog (i, 100 - i));

    // Files that are not the system's own logs are never deleted, however old.
    const auto userNotes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (userNotes.replaceWithText ("mine"));
    // A year old, yet kept because its name is not in the log pattern.
    setHoursAgo (userNotes, 365 * 24);

    juce::File ownLog;
    {
        DocumentLog log;
        ownLog = log.getLogFile();
    }

    const auto remaining = folder.findChildFiles (juce::File::findFiles, false, "Zerno_*.txt");
    EXPECT_EQ (remaining.size(), GetParam().expectedLogFilesAfterClose);
    EXPECT_TRUE (ownLog.existsAsFile());
    EXPECT_TRUE (userNotes.existsAsFile());

    // Old logs plus the test's own minus those kept: with 15 old, 15 + 1 - 10 = 6, so logs 0 to 5
    // go; with 9, none go.
    const auto numDeleted = GetParam().oldLogFiles + 1 - GetParam().expectedLogFilesAfterClose;

    for (int i = 0; i < oldLogs.size(); ++i)
        EXPECT_EQ (oldLogs[i].existsAsFile(), i >= numDeleted) << oldLogs[i].getFileName();
}

INSTANTIATE_TEST_SUITE_P (Counts, DocumentLogPruneTest,
                          ::testing::Values (PruneCase { 0, 1 },
                                             PruneCase { 9, 10 },
                                             PruneCase { 11, 10 },
                                             PruneCase { 15, 10 }));

TEST_F (DocumentLogTest, PruningKeepsTheLogsThatDocumentsStillWriteInAnyProcess)
{
    ASSERT_TRUE (DocumentLog::getLogFolder().createDirectory());

    // Oldest first: a log of another process's document, one of a document of this
    // process, one that nobody writes any more, then the ten newest.
    const auto otherProcessLog = writeOldLog (0, 100);
    const LockingChildProcess otherProcess (otherProcessLog);
    ASSERT_TRUE (otherProcess.isLocked());

    const DocumentLog openDocument;
    const auto openLog = openDocument.getLogFile();
    // Back-dated, it would rank among the oldest and be pruned if age alone decided.
    setHoursAgo (openLog, 99);

    const auto unheldLog = writeOldLog (1, 98);

    // Ten logs aged 98 down to 89 hours; they are written after the unheld one, so each is at
    // least as new.
    for (int i = 2; i < 12; ++i)
        writeOldLog (i, 100 - i);

    // Called directly, so the open documents' held files face the same pass as closed ones.
    DocumentLog::pruneLogFolder (DocumentLog::getLogFolder(), DocumentLog::numLogFilesKept);

    EXPECT_TRUE (otherProcessLog.existsAsFile()) << "held by another process";
    EXPECT_TRUE (openLog.existsAsFile()) << "held through another descriptor of this process";
    EXPECT_FALSE (unheldLog.existsAsFile()) << "the eleventh newest, held by no one";
    // Thirteen matching files minus the one unheld old log leaves twelve: the ten newest and the
    // two held logs.
    EXPECT_EQ (DocumentLog::getLogFolder().findChildFiles (juce::File::findFiles, false, "Zerno_*.txt").size(), 12);
}
} // namespace
