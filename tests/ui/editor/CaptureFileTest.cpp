/*
 * Checks how capture files are named and where they go. Names come from a local start time in
 * twelve-hour form, a clash in the same folder gets a bracket number, and a folder is made with
 * its parents or refused with a message. Each test works in a fresh folder at a temporary file's
 * path and removes it at the end.
 */
#include "ui/editor/CaptureFile.h"

#include <gtest/gtest.h>

namespace
{
juce::Time localTime (int year, int month, int day, int hours, int minutes, int seconds)
{
    // Takes a 1-based month and passes month - 1, since juce::Time counts months from 0. The final
    // true makes the time local.
    return { year, month - 1, day, hours, minutes, seconds, 0, true };
}

TEST (CaptureFile, NamesTheFileAfterTheLocalStartTimeInTwelveHourForm)
{
    struct Case
    {
        juce::Time time;
        const char* expected;
    };

    // Hour 0 becomes 12am and hour 12 stays 12pm. Hours have no leading zero, while minutes and
    // seconds keep two digits, so 9:41:03 gives 9-41-03am.
    const Case cases[] = {
        { localTime (2026, 3, 7, 13, 5, 9), "Zerno_7_Mar_2026_1-05-09pm.wav" },
        { localTime (2026, 12, 31, 0, 0, 0), "Zerno_31_Dec_2026_12-00-00am.wav" },
        { localTime (2027, 1, 1, 12, 30, 59), "Zerno_1_Jan_2027_12-30-59pm.wav" },
        { localTime (2026, 10, 11, 9, 41, 3), "Zerno_11_Oct_2026_9-41-03am.wav" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CaptureFile::nameFor (c.time), c.expected);
}

TEST (CaptureFile, ASecondCaptureInTheSameSecondGetsABracketNumber)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto start = localTime (2026, 3, 7, 13, 5, 9);

    const auto first = CaptureFile::makeFile (folder, start);
    EXPECT_EQ (first, folder.getChildFile ("Zerno_7_Mar_2026_1-05-09pm.wav"));
    // makeFile only picks a name, so the file has to exist before the next call sees a clash.
    ASSERT_TRUE (first.create());

    const auto second = CaptureFile::makeFile (folder, start);
    EXPECT_EQ (second.getFileName(), "Zerno_7_Mar_2026_1-05-09pm(2).wav");
    ASSERT_TRUE (second.create());

    EXPECT_EQ (CaptureFile::makeFile (folder, start).getFileName(), "Zerno_7_Mar_2026_1-05-09pm(3).wav");
    EXPECT_TRUE (folder.deleteRecursively());
}

TEST (CaptureFile, TheFolderIsMadeWithItsParentsOrRefusedWithAReason)
{
    const juce::TemporaryFile base;
    const auto root = base.getFile();
    ASSERT_TRUE (root.createDirectory());

    const auto nested = root.getChildFile ("Music/Zerno_Captures");
    EXPECT_TRUE (CaptureFile::prepareFolder (nested).wasOk());
    EXPECT_TRUE (nested.isDirectory());
    EXPECT_TRUE (CaptureFile::prepareFolder (nested).wasOk()) << "an existing folder is fine";

    // A file where the folder or one of its parents should be: no folder can be made there.
    const auto blocker = root.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.create());

    // A default juce::File has no path, so it fails too, as do a path that is a file and a path
    // beneath a file.
    for (const auto& folder : { blocker, blocker.getChildFile ("Captures"), juce::File() })
    {
        const auto result = CaptureFile::prepareFolder (folder);
        EXPECT_TRUE (result.failed()) << folder.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    EXPECT_TRUE (root.deleteRecursively());
}
} // namespace
