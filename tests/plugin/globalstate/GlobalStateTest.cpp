/*
 * Tests what a GlobalState, one per open document, sets up and tears down. It writes its own log,
 * holds the process-wide runtime environment until the last document goes, and reads and saves the
 * shared settings file. It also holds the shared look-and-feel and purges unused cached sounds
 * when it closes. SetUp deletes the log folder and the settings file so each test starts from
 * defaults. Documents live in nested scopes or in unique_ptrs so their order of destruction is
 * under the test's control, and that order is what most tests check.
 */
#include "plugin/globalstate/GlobalState.h"

#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "playback/synth/SampleRererCache.h"
#include "plugin/logging/Logging.h"
#include "support/MessageLoop.h"
#include "support/TestModels.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using ::testing::HasSubstr;
using ::testing::Not;

class GlobalStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a value saved by an earlier test would reach the next document:
        // ReadsTheDefaultAlgorithm expects "general", and DestructionSaves expects the key to be
        // missing before the save.
        DocumentLog::getLogFolder().deleteRecursively();
        AppSettings::getSettingsFile().deleteFile();
    }

    static juce::StringArray linesOf (const juce::File& file)
    {
        juce::StringArray lines;
        // Trimming the end first means a final line break adds no empty last line, so the last
        // element is the last logged line.
        lines.addLines (file.loadFileAsString().trimEnd());
        return lines;
    }
};

TEST_F (GlobalStateTest, ConstructionWritesTheSystemBlockThenTheHostLineIntoItsOwnLog)
{
    GlobalState state;
    const auto lines = linesOf (state.getLogFile());

    // indexOf gives -1 for a missing line; only the first is asserted, since a missing later line
    // already fails the ordering checks below.
    const auto welcome = lines.indexOf (DocumentLog::getWelcomeMessage());
    const auto system = lines.indexOf (juce::SystemStats::getOperatingSystemName());
    const auto orientation = lines.indexOf ("Orientation: Upright");
    const auto host = lines.indexOf ("Host DAW: " + juce::String (juce::PluginHostType().getHostDescription()));

    ASSERT_GE (welcome, 0);
    EXPECT_LT (welcome, system);
    EXPECT_LT (system, orientation);
    EXPECT_LT (orientation, host);
    EXPECT_EQ (lines.size() - 1, host) << "the host line is the last line of the set-up";

    // The runtime beside the test program binds without complaint.
    EXPECT_TRUE (OnnxRuntimeBinding::getInstance().isAvailable());
    EXPECT_THAT (lines.joinIntoString ("\n").toStdString(), Not (HasSubstr ("ERROR")));
}

TEST_F (GlobalStateTest, RuntimeEnvironmentEndsWithTheLastDocument)
{
    const auto model = TestModels::ramp();
    const auto& runtime = OnnxRuntimeBinding::getInstance();

    {
        GlobalState first;

        {
            GlobalState second;
            OnnxModelRunner runner;
            // A session needs the runtime environment, so the environment now exists while both
            // documents are open.
            ASSERT_TRUE (runner.createSession (model.getData(), model.getSize()));
        }

        // Closing the second document, and the runner with it, must not release what the first
        // still needs.
        EXPECT_TRUE (runtime.hasEnvironment()) << "a document is still open";
    }

    // Not left to the exit handlers, which would release it after parts of the runtime are gone.
    EXPECT_FALSE (runtime.hasEnvironment());
}

TEST_F (GlobalStateTest, EachDocumentLogsIntoItsOwnFileWhichBecomesTheCurrentLog)
{
    auto first = std::make_unique<GlobalState>();
    auto second = std::make_unique<GlobalState>();

    // Each document opens its own file rather than sharing the process's first log.
    ASSERT_NE (first->getLogFile(), second->getLogFile());

    for (const auto* state : { first.get(), second.get() })
        EXPECT_TRUE (linesOf (state->getLogFile()).contains ("Host DAW: " + juce::String (juce::PluginHostType().getHostDescription())));

    // Only the newest open document's log receives the line.
    logLine ("while both are open");
    EXPECT_TRUE (linesOf (second->getLogFile()).contains ("while both are open"));
    EXPECT_FALSE (linesOf (first->getLogFile()).contains ("while both are open"));

    // Closing either document leaves the process without a current log.
    const auto secondFile = second->getLogFile();
    first.reset();
    logLine ("after the first closed");
    EXPECT_FALSE (linesOf (secondFile).contains ("after the first closed"));
}

TEST_F (GlobalStateTest, ReadsTheDefaultAlgorithmFromTheSharedSettings)
{
    {
        GlobalState state;
        EXPECT_EQ (state.getPitchModel().getAlgorithmName(), "general");
        // Saved through the settings shared by every document, so the next one takes it as its
        // default algorithm.
        state.getSettings().setAlgoName ("grand piano");
    }

    GlobalState next;
    EXPECT_EQ (next.getPitchModel().getAlgorithmName(), "grand piano");
}

TEST_F (GlobalStateTest, DestructionSavesPendingSettingsAndClosesTheLogLast)
{
    auto state = std::make_unique<GlobalState>();
    const auto logFile = state->getLogFile();

    // A change made on the properties file itself waits for the delayed save.
    state->getSettings().getPropertiesFile().setValue (AppSettings::mouseWheelActionKey, 1);
    // The file does not hold the key yet, which shows the change is still waiting for the delayed
    // save.
    EXPECT_THAT (AppSettings::getSettingsFile().loadFileAsString().toStdString(), Not (HasSubstr ("MouseWheelAction")));

    logLine ("last line of the document");
    // Destruction must flush that pending save before it finishes.
    state.reset();

    EXPECT_THAT (AppSettings::getSettingsFile().loadFileAsString().toStdString(), HasSubstr ("MouseWheelAction"));

    logLine ("after the document closed");
    const auto lines = linesOf (logFile);
    // The last line is the one written before the reset: destruction appended nothing after it,
    // and the later line reached no file.
    EXPECT_EQ (lines[lines.size() - 1], "last line of the document");
}

TEST_F (GlobalStateTest, HoldsTheSharedLookAndFeelUntilItsLastUserGoes)
{
    std::weak_ptr<ZernoLookAndFeel> watched;

    {
        auto first = std::make_unique<GlobalState>();
        GlobalState second;
        // A weak pointer watches the instance without keeping it alive.
        watched = ZernoLookAndFeel::getSharedInstance();

        EXPECT_EQ (&first->getLookAndFeel(), &second.getLookAndFeel());
        // While documents are open, the shared instance is also the framework's default
        // look-and-feel.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second.getLookAndFeel());
        EXPECT_EQ (first->getLookAndFeel().findColour (ZernoLookAndFeel::highlightColourId).getARGB(), 0xffc9ac5cu);

        first.reset();
        // The second document still holds it.
        EXPECT_FALSE (watched.expired());
    }

    // Expired only once the last holder, the second document, is destroyed at the end of the
    // scope.
    EXPECT_TRUE (watched.expired());
}

TEST_F (GlobalStateTest, SamplerSynthsReadThroughTheDocumentsFormatsAndClosingPurgesUnusedSounds)
{
    auto state = std::make_unique<GlobalState>();

    EXPECT_TRUE (state->shouldTuneBeforeAnalysis());
    EXPECT_EQ (state->getSynthFactory().getFormatManager(), &state->getFormatManager());
    EXPECT_NE (state->getFormatManager().findFormatForFileExtension ("wav"), nullptr);
    EXPECT_EQ (state->getSongModel(), nullptr);

    auto synth = state->getSynthFactory().createSynth ("piano", &state->getKeyboardState());
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->getSynthesiser().getNumSounds(), 4);

    // Sounds a synth still plays survive another document closing.
    {
        // Closing this document purges unused sounds, but the ones the synth holds must stay.
        GlobalState other;
    }
    EXPECT_GT (SampleRererCache::size(), 0);

    // The synth goes first, so its sounds are unused when the state closes and the cache is
    // emptied to zero.
    synth.reset();
    state.reset();
    EXPECT_EQ (SampleRererCache::size(), 0);
}

class RecordingSettingsListener : public AppSettings::Listener
{
public:
    // Counts notifications, so the test can wait for the first one.
    void settingsChanged() override { ++calls; }
    int calls = 0;
};

TEST_F (GlobalStateTest, DocumentsShareTheSettingsFile)
{
    GlobalState writer, reader;
    RecordingSettingsListener listener;
    reader.getSettings().addListener (&listener);

    writer.getSettings().setValue (AppSettings::captureFolderKey, "/tmp/elsewhere");

    // The change reaches the other document asynchronously, so messages are pumped until the
    // listener is called.
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return listener.calls > 0; }));
    EXPECT_EQ (reader.getSettings().getCaptureFolder(), juce::File ("/tmp/elsewhere"));
    // The listener is destroyed before the reader, so it must be removed first or the reader would
    // keep a dangling pointer.
    reader.getSettings().removeListener (&listener);
}
} // namespace
