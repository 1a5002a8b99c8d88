/*
 * Tests the settings store, which keeps its values in one properties file in the user's config
 * folder. The tests cover the defaults on a fresh profile, setters that save at once, merging with
 * what another instance saved, the delayed save of direct edits, reloading and notifying listeners
 * when the file changes on disk, handling of a damaged file, and an export folder that is kept
 * only in memory. SetUp deletes the settings folder before each test, so each one starts from a
 * fresh profile. Several AppSettings objects in one test stand for separate instances that share
 * the one file.
 */
#include "plugin/logging/DocumentLog.h"
#include "plugin/settings/AppSettings.h"

#include "support/MessageLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using ::testing::HasSubstr;

// Counts settingsChanged calls, so a test can check that one save gives exactly one notification.
struct CountingListener : AppSettings::Listener
{
    void settingsChanged() override { ++calls; }
    int calls = 0;
};

class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with neither the folder nor the file present.
        AppSettings::getSettingsFolder().deleteRecursively();
    }

    static juce::File settingsFile() { return AppSettings::getSettingsFile(); }

    /** Rewrites the file as another process would: a whole new file renamed into place. */
    static void writeAsAnotherProcess (const juce::String& key, const juce::String& value)
    {
        // Same file and options as AppSettings uses, but written without any AppSettings object,
        // so the instances under test have not seen the change yet.
        juce::PropertiesFile other (settingsFile(), AppSettings::getOptions());
        other.setValue (key, value);
        ASSERT_TRUE (other.save());
    }

    static juce::String fileText() { return settingsFile().loadFileAsString(); }
};

TEST_F (AppSettingsTest, AFreshProfileYieldsTheDefaults)
{
    AppSettings settings;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    EXPECT_EQ (settingsFile(), home.getChildFile (".config/CorvaneRerer/Zerno/Zerno.settings.xml"));
    EXPECT_TRUE (AppSettings::getSettingsFolder().isDirectory()) << "made so that it can be watched";
    EXPECT_FALSE (settingsFile().exists()) << "nothing written before a value changes";

    EXPECT_EQ (settings.getAlgoName(), "general");
    EXPECT_EQ (settings.getCaptureFolder(), AppSettings::getMusicFolder().getChildFile ("Zerno_Captures"));
    EXPECT_EQ (settings.getMidiNoteColour(), "ffc9ac5c");
    EXPECT_EQ (settings.getWaveformColour(), "ffc9ac5c");
    EXPECT_EQ (settings.getSnapSettings(), "5|1/16|0.25|0");
    EXPECT_EQ (settings.getMouseWheelAction(), 0);
    EXPECT_FALSE (settings.isMouseWheelReversed());
    // Following the DAW selection has no getter here; its default is read off the properties file
    // as false.
    EXPECT_FALSE (settings.getPropertiesFile().getBoolValue (AppSettings::followDawSelectionKey));
}

TEST_F (AppSettingsTest, SettersWriteTheFileAtOnceAndValuesReadBack)
{
    AppSettings settings;
    const auto captures = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("takes");

    settings.setAlgoName ("grand piano");
    EXPECT_THAT (fileText().toStdString(), HasSubstr ("grand piano"));

    settings.setCaptureFolder (captures);
    settings.setValue (AppSettings::mouseWheelActionKey, 1);
    settings.setValue (AppSettings::reverseMouseWheelKey, true);
    // Nothing is left pending, because each setter has already saved.
    EXPECT_FALSE (settings.getPropertiesFile().needsToBeSaved());

    // A new object reads the values back from the file on disk.
    AppSettings reread;
    EXPECT_EQ (reread.getAlgoName(), "grand piano");
    EXPECT_EQ (reread.getCaptureFolder(), captures);
    EXPECT_EQ (reread.getMouseWheelAction(), 1);
    EXPECT_TRUE (reread.isMouseWheelReversed());
}

TEST_F (AppSettingsTest, AWriteKeepsWhatAnotherInstanceSavedMeanwhile)
{
    AppSettings first;
    writeAsAnotherProcess (AppSettings::waveformColourKey, "ff112233");

    // Before this instance has reloaded, it writes another key.
    first.setValue (AppSettings::snapSettingsKey, "3|1/8|0.5|1");

    AppSettings reread;
    EXPECT_EQ (reread.getWaveformColour(), "ff112233");
    EXPECT_EQ (reread.getSnapSettings(), "3|1/8|0.5|1");
}

TEST_F (AppSettingsTest, ChangesMadeDirectlyOnThePropertiesFileAreSavedAfterThreeSeconds)
{
    AppSettings settings;
    auto& file = settings.getPropertiesFile();
    file.setValue (AppSettings::waveformColourKey, "ff00ff00");

    // Driving the save timer instead of waiting for it (the framework keeps its
    // timer base private; a C-style cast may still name it).
    auto& saveTimer = (juce::Timer&) file;
    EXPECT_TRUE (saveTimer.isTimerRunning());
    EXPECT_EQ (saveTimer.getTimerInterval(), 3000);
    EXPECT_FALSE (settingsFile().exists());

    // Calling the callback directly performs the delayed save.
    saveTimer.timerCallback();
    EXPECT_THAT (fileText().toStdString(), HasSubstr ("ff00ff00"));
}

TEST_F (AppSettingsTest, ReloadsAndNotifiesWhenTheFileChangesOnDisk)
{
    AppSettings reader;
    AppSettings writer;
    CountingListener readerListener;
    CountingListener writerListener;
    reader.addListener (&readerListener);
    writer.addListener (&writerListener);

    // One save must reach both instances through the folder watch.
    writer.setValue (AppSettings::midiNoteColourKey, "ff445566");

    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return readerListener.calls > 0 && writerListener.calls > 0; }));
    // A further 300 ms catches any extra notification that arrives late.
    support::pumpMessagesFor (300);
    EXPECT_EQ (readerListener.calls, 1) << "one save, one notification after the coalescing";
    EXPECT_EQ (writerListener.calls, 1) << "the writer reloads its own save as well";
    EXPECT_EQ (reader.getMidiNoteColour(), "ff445566");

    // An edit by anything else, also written in place rather than renamed.
    writeAsAnotherProcess (AppSettings::algoNameKey, "guitar dist");
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return reader.getAlgoName() == "guitar dist"; }));

    {
        // Truncates and rewrites the same file instead of replacing it, which the watch must also
        // notice.
        const auto text = fileText().replace ("guitar dist", "general");
        juce::FileOutputStream inPlace (settingsFile());
        ASSERT_TRUE (inPlace.openedOk());
        inPlace.setPosition (0);
        inPlace.truncate();
        inPlace << text;
    }

    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return reader.getAlgoName() == "general"; }));

    // Other files in the folder do not reload the settings.
    support::pumpMessagesFor (300);
    const auto callsBefore = readerListener.calls;
    // A write to another file in the watched folder.
    ASSERT_TRUE (AppSettings::getSettingsFolder().getChildFile ("other.xml").replaceWithText ("<x/>"));
    support::pumpMessagesFor (300);
    EXPECT_EQ (readerListener.calls, callsBefore);

    reader.removeListener (&readerListener);
    writer.removeListener (&writerListener);
}

TEST_F (AppSettingsTest, ABadFileGivesTheDefaultsOneLogLineAndIsNotOverwritten)
{
    // A cut-off file, a root other than PROPERTIES, and bytes that are not text.
    const char* badContents[] = {
        "<PROPERTIES><VALUE name=\"AlgoName\" val=\"grand piano\"",   // cut off
        "<SOMETHING><VALUE name=\"AlgoName\" val=\"grand piano\"/></SOMETHING>",
        "\x01\x02\xff\xfe not text at all",
    };

    for (const auto* contents : badContents)
    {
        SCOPED_TRACE (contents);
        ASSERT_TRUE (AppSettings::getSettingsFolder().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (contents));

        juce::File logFile;
        {
            // The log is opened before the settings so that their error line goes into it; the
            // scope closes both before the log file is read.
            DocumentLog log;
            logFile = log.getLogFile();
            AppSettings settings;

            EXPECT_EQ (settings.getAlgoName(), "general");
            EXPECT_EQ (settings.getSnapSettings(), "5|1/16|0.25|0");
        }

        juce::StringArray lines;
        lines.addLines (logFile.loadFileAsString());
        EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const auto& l) { return l.startsWith ("ERROR"); }), 1);
        // The bad file stays on disk unchanged while nothing has been set.
        EXPECT_EQ (fileText(), juce::String (contents)) << "kept until the user changes something";

        // The first setter replaces it with a good file.
        AppSettings settings;
        settings.setAlgoName ("guitar dist");
        AppSettings reread;
        EXPECT_EQ (reread.getAlgoName(), "guitar dist");

        AppSettings::getSettingsFolder().deleteRecursively();
    }
}

TEST_F (AppSettingsTest, TheExportFolderIsRememberedForTheObjectsLifeOnly)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto elsewhere = home.getChildFile ("exports");
    ASSERT_TRUE (elsewhere.createDirectory());

    {
        AppSettings settings;
        settings.setExportFolder (elsewhere.getFullPathName());
        EXPECT_EQ (settings.getExportFolder(), elsewhere.getFullPathName());
    }

    AppSettings next;
    // A new object starts without the folder the previous one remembered.
    EXPECT_NE (next.getExportFolder(), elsewhere.getFullPathName());
    EXPECT_FALSE (settingsFile().exists()) << "never written to the file";
    elsewhere.deleteRecursively();
}

TEST_F (AppSettingsTest, TheExportFolderAlwaysExists)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Relies on the test profile having no Documents folder.
    ASSERT_FALSE (documents.exists()) << "a fresh profile has no Documents folder";
    AppSettings settings;

    // The save dialog starts in the home folder then, and in Documents once it is there.
    EXPECT_EQ (settings.getExportFolder(), home.getFullPathName());
    ASSERT_TRUE (documents.createDirectory());
    // The answer follows the disk on each call, not a value fixed when the object was made.
    EXPECT_EQ (settings.getExportFolder(), documents.getFullPathName());

    // A remembered folder that was removed gives its nearest existing parent.
    const auto exports = home.getChildFile ("exports");
    settings.setExportFolder (exports.getChildFile ("midi").getFullPathName());
    // Neither exports/midi nor exports exists yet, so home is the nearest existing parent.
    EXPECT_EQ (settings.getExportFolder(), home.getFullPathName());
    ASSERT_TRUE (exports.createDirectory());
    EXPECT_EQ (settings.getExportFolder(), exports.getFullPathName());

    exports.deleteRecursively();
    documents.deleteRecursively();
}
} // namespace
