/*
 * Drives a real `ZernoPluginProcessor` with its editor open and no ARA, using a
 * `TransportPlayHead` at 100 bpm, 48 kHz and 480-sample blocks. The tests capture audio into the
 * edited track and stop the capture, then check the resulting clips, the tempo map and the visible
 * range. They also cover saving and restoring state, colour and settings changes, dirty
 * notifications, and alerts for missing audio. `play` feeds a continuous sine through
 * `processBlock` and advances the transport after each block. Many view updates arrive through the
 * message loop, so the tests pump messages until a condition holds.
 */
#include "ui/editor/ZernoNonAraEditorView.h"

#include "model/Identifiers.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/ara/ZernoAraFactory.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/TransportPlayHead.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/plugin/DirtyCounter.h"
#include "support/plugin/NonAraFixtures.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/headers/NoteEditorHeader.h"
#include "ui/toolbar/LabeledComboToolbarItem.h"
#include "ui/toolbar/ZernoToolbarFactory.h"
#include "ui/workspaces/WorkspaceComponentNonAra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace nonaraviewtest
{
using testnonara::clipResults;
using testnonara::stateOf;
using testsupport::DirtyCounter;

// 480 samples at 48 kHz make each block 10 ms long.
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

/** A prepared plug-in instance in a host that plays at 100 bpm, with its editor open. */
struct NonAraViewTest : public ::testing::Test
{
    NonAraViewTest()
    {
        // The play head is attached before preparing and before the editor opens.
        processor.setPlayHead (&transport);
        processor.prepareToPlay (rate, blockSize);
        open();
    }

    ~NonAraViewTest() override
    {
        // The editor is closed before the transport is detached, the reverse of the set-up order.
        editor.reset();
        processor.setPlayHead (nullptr);
    }

    // Replaces any open editor with a new one on the same processor.
    void open() { editor = std::make_unique<ZernoEditor> (processor); }

    // The cast to a reference throws `std::bad_cast` if the editor shows a different kind of view.
    ZernoNonAraEditorView& view() const { return dynamic_cast<ZernoNonAraEditorView&> (*editor->getView()); }
    NonAraGlobalState& state() const { return *processor.getNonAraGlobalState(); }
    PitchModel& model() const { return state().getPitchModel(); }
    juce::String track() const { return view().getEditingTrack(); }

    juce::Button& captureButton() const
    {
        auto* button = dynamic_cast<juce::Button*> (view().getToolbar().getItemComponent (ZernoToolbarFactory::captureItem));
        jassert (button != nullptr);
        return *button;
    }

    /** The host plays a quiet tone through the plug-in for the given time. */
    void play (double seconds)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        // The block count is rounded: 12.5 s gives 1250 blocks and 0.1 s gives 10. The sine's
        // phase comes from `transport.samplePosition`, so it continues across blocks.
        for (int n = 0; n < (int) std::lround (seconds * rate / blockSize); ++n)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, 0.1f * (float) std::sin (0.03 * (double) (transport.samplePosition + i)));

            processor.processBlock (block, midi);
            // The transport advances after each block, so the next block starts where this one
            // ended.
            transport.advance (blockSize);
        }
    }

    /** The host hands blocks without samples, as VST3 hosts do to pass parameter changes. */
    void playEmptyBlocks (int count)
    {
        // A buffer with two channels and zero samples.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;

        for (int n = 0; n < count; ++n)
            processor.processBlock (empty, midi);
    }

    /** A clip of the edited track with one stored note, as after its analysis. */
    void addAnalysedClip (const juce::String& name, double start, double length)
    {
        // The results are stored before the clip is added, so the clip arrives with its one note
        // (pitch 60) already in place.
        state().storeClipResults (name, track(), clipResults (start, length, { testnotes::noteAt (0.2f, 0.8f, 60) }));
        state().addClip (track(), name, start, length);
    }

    const NonAraGlobalState::ClipList& clips() const
    {
        // A shared empty list stands in when the track has no clips, so callers can always call
        // `size()` or `front()` on the result.
        static const NonAraGlobalState::ClipList none;
        const auto* list = state().getClips (track());
        return list != nullptr ? *list : none;
    }

    testsupport::TransportPlayHead transport { rate, 100.0 };
    ZernoPluginProcessor processor;
    std::unique_ptr<ZernoEditor> editor;
};

TEST_F (NonAraViewTest, ANewInstanceGetsARandomTrackThatSavingAndLoadingKeeps)
{
    const auto name = track();
    // The name is 32 lowercase hex characters.
    EXPECT_EQ (name.length(), 32);
    EXPECT_TRUE (name.containsOnly ("0123456789abcdef")) << name;
    EXPECT_EQ (processor.getNonAraRenderer()->getGroupName(), name) << "the renderer plays the capture track";

    ZernoPluginProcessor second;
    ZernoEditor secondEditor (second);
    EXPECT_NE (secondEditor.getView()->getEditingTrack(), name) << "each instance captures into a track of its own";

    addAnalysedClip ("take.wav", 1.0, 2.0);
    editor.reset();
    const auto saved = stateOf (processor);

    ZernoPluginProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    ZernoEditor reopened (restored);
    EXPECT_EQ (reopened.getView()->getEditingTrack(), name);
    // A clip's key is the track name, '|' and the file name.
    EXPECT_EQ (restored.getNonAraGlobalState()->getClipKeys (name), std::vector<juce::String> { name + "|take.wav" });
}

TEST_F (NonAraViewTest, ARestoredProjectHasNothingToUndoAndItsViewFillsTheScrollBar)
{
    addAnalysedClip ("take.wav", 0.0, 60.0);
    auto& savedView = view().getViewModel();
    // The timeline widens asynchronously, so messages are pumped until it reaches past the 60 s
    // clip.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return savedView.getTotalTimeRange().getEnd() > 60.0; }));

    for (const auto start : { 0.0, 5.0 })
    {
        SCOPED_TRACE (start);
        savedView.setVisibleTimeRange ({ start, start + 20.0 });
        // Writes the current visible range into the UI state before the state is saved.
        editor->storeUiState();
        const auto saved = stateOf (processor);

        ZernoPluginProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        ZernoEditor reopened (restored);
        auto& reopenedView = dynamic_cast<ZernoNonAraEditorView&> (*reopened.getView());
        auto& viewModel = reopenedView.getViewModel();
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return viewModel.getTotalTimeRange().getEnd() > 60.0; }));
        support::pumpMessagesFor (50);

        ASSERT_FALSE (reopenedView.getNoteEditor()->getShownLayers().empty());
        auto& toolbar = reopenedView.getToolbar();
        EXPECT_TRUE (toolbar.getItemComponent (ZernoToolbarFactory::reanalyseItem)->isEnabled());
        EXPECT_FALSE (toolbar.getItemComponent (ZernoToolbarFactory::undoItem)->isEnabled()) << "nothing to undo";
        EXPECT_FALSE (toolbar.getItemComponent (ZernoToolbarFactory::redoItem)->isEnabled()) << "nothing to redo";

        EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (start, start + 20.0));
        const auto& scrollBar = reopenedView.getWorkspace().getHorizontalScrollbar().getScrollBar();
        // The scroll bar's thumb must match the restored range, not just the view model.
        EXPECT_EQ (scrollBar.getCurrentRange(), viewModel.getVisibleTimeRange()) << "the thumb shows the view";

        if (start == 0.0)
            noteeditortest::writeSnapshot (reopened.createComponentSnapshot (reopened.getLocalBounds()), "restored-project");
    }
}

TEST_F (NonAraViewTest, StoppingACaptureWidensTheTimelineAndAddsTheClipWithTheHostsTempo)
{
    view().setCapturing (true);
    ASSERT_TRUE (processor.getNonAraRenderer()->isCapturing());
    EXPECT_TRUE (view().getWorkspace().isCaptureOverlayShown());

    transport.moveTo (30.0);
    // Capture runs from 30 s to 42.5 s; the total range then ends at 44.5 s, 2 s past the clip in
    // this case.
    play (12.5);
    view().setCapturing (false);

    EXPECT_FALSE (processor.getNonAraRenderer()->isCapturing());
    EXPECT_FALSE (view().getWorkspace().isCaptureOverlayShown());
    EXPECT_FALSE (captureButton().getToggleState());

    const auto total = view().getViewModel().getTotalTimeRange();
    EXPECT_EQ (total.getStart(), 0.0);
    EXPECT_NEAR (total.getEnd(), 44.5, 1e-9);

    ASSERT_EQ (clips().size(), 1u);
    const auto& clip = *clips().front();
    // The file name must start with "Zerno_", end in "m.wav", and contain no ':', '/' or space.
    EXPECT_TRUE (clip.name.startsWith ("Zerno_") && clip.name.endsWith ("m.wav")) << clip.name;
    EXPECT_FALSE (clip.name.containsAnyOf (":/ ")) << clip.name;
    EXPECT_TRUE (state().getClipFile (clip.name).existsAsFile());
    EXPECT_DOUBLE_EQ (clip.start, 30.0);
    EXPECT_NEAR (clip.end, 42.5, 1e-9);
    EXPECT_TRUE (state().isAnalyzingNotes (track())) << "the new clip is analysed";
    const auto& song = state().getNonAraSongModel();
    // At 100 bpm a quarter lasts 0.6 s, so four quarters take 2.4 s.
    EXPECT_NEAR (song.quartersToSeconds (8.0) - song.quartersToSeconds (4.0), 2.4, 1e-6) << "100 bpm learnt from the capture";
}

// The same passage captured again after the host's tempo changed: the song's tempo there
// is the second capture's, not the two captures' tempos in turn.
TEST_F (NonAraViewTest, CapturingAPassageAgainReplacesItsTempo)
{
    // Two 8 s captures start at 30 s, the first at 120 bpm and the second at 100 bpm.
    for (const auto bpm : { 120.0, 100.0 })
    {
        transport.bpm = bpm;
        view().setCapturing (true);
        transport.moveTo (30.0);
        play (8.0);
        view().setCapturing (false);
    }

    ASSERT_EQ (clips().size(), 2u);
    const auto& tempoMap = state().getNonAraSongModel().getTempoMap();
    // One tempo entry remains, with the later capture's value.
    ASSERT_EQ (tempoMap.size(), 1u);
    EXPECT_EQ (tempoMap.front().bpm, 100.0);
}

TEST_F (NonAraViewTest, ACaptureThatRecordedNothingAddsNoClipAndLogsOneError)
{
    enum class Host
    {
        neverPlayed,
        playedWithoutCapture,
        playedOnlyEmptyBlocks
    };

    struct Case
    {
        const char* what;
        Host host;
    };

    for (const auto& c : { Case { "the host never played", Host::neverPlayed },
                           Case { "no capture was running", Host::playedWithoutCapture },
                           Case { "a file, but no audio in it", Host::playedOnlyEmptyBlocks } })
    {
        testsupport::LogCapture log;

        switch (c.host)
        {
            case Host::playedWithoutCapture:
                play (0.5);
                break;
            // The transport is stopped while blocks are processed, then set back to playing for
            // the later cases.
            case Host::neverPlayed:
                view().setCapturing (true);
                transport.playing = false;
                play (0.5);
                transport.playing = true;
                break;
            case Host::playedOnlyEmptyBlocks:
                view().setCapturing (true);
                playEmptyBlocks (10);
                break;
        }

        // Stop is called in every case, even when no capture was started.
        view().setCapturing (false);

        EXPECT_TRUE (clips().empty()) << c.what;
        // Each case logs exactly one error line.
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1) << c.what;
        EXPECT_TRUE (view().getWorkspace().isCaptureOverlayShown()) << c.what << ": the instructions again";
        EXPECT_FALSE (captureButton().getToggleState());
    }
}

TEST (CaptureResult, HoldsAClipOnlyWithAFileAPlaceAndSomeAudio)
{
    struct Case
    {
        CaptureResult result;
        bool holdsClip;
    };

    // A clip needs a non-empty path, a start of at least 0 (-1 fails) and a length above 0 (0
    // fails, 0.01 passes); a default result holds nothing.
    const Case cases[] {
        { { "/captures/take.wav", 30.0, 12.5 }, true },
        { { "/captures/take.wav", 0.0, 0.01 }, true },
        { { "", 30.0, 12.5 }, false },
        { { "/captures/take.wav", 30.0, 0.0 }, false },
        { { "/captures/take.wav", -1.0, 12.5 }, false },
        { {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.result.holdsClip(), c.holdsClip)
            << c.result.filePath << " " << c.result.startSeconds << " " << c.result.lengthSeconds;
}

TEST_F (NonAraViewTest, AfterACaptureTheViewStaysOnTheNewClipUntilTheHostStartsAgain)
{
    // An earlier take fills the timeline; the view shows 10 s of it.
    addAnalysedClip ("earlier.wav", 0.0, 100.0);
    auto& viewModel = view().getViewModel();
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return viewModel.getTotalTimeRange().getEnd() > 100.0; }));
    viewModel.setVisibleTimeRange ({ 0.0, 10.0 });

    // A 5 s clip fits inside the 10 s view; a 20 s clip does not.
    for (const auto clipLength : { 5.0, 20.0 })
    {
        SCOPED_TRACE (clipLength);
        transport.moveTo (50.0);
        view().setCapturing (true);
        play (clipLength);
        // The host's start reaches the editor while it captures.
        support::pumpMessagesFor (100);
        view().setCapturing (false);

        // It starts the view: all of it when it fits, its start when it is longer.
        EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (50.0, 60.0));

        // The host plays on past the clip: the view stays.
        play (12.0);
        support::pumpMessagesFor (100);
        // The timer is called directly so that follow-the-play-head logic runs before the check.
        view().getWorkspace().timerCallback();
        EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (50.0, 60.0));

        // Stopped and started again, it follows the play position once more.
        transport.playing = false;
        play (0.1);
        // The processor must see the stop before the restart counts as a new start.
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return ! processor.getPlayHeadState().isPlaying(); }));
        transport.playing = true;
        transport.moveTo (80.0);
        play (0.1);
        EXPECT_TRUE (support::pumpMessagesUntil ([&] { return viewModel.getVisibleTimeRange().contains (80.0); }));
        // The new start must leave no hold on following.
        EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
    }
}

TEST_F (NonAraViewTest, AFolderThatCannotBeMadeGivesAMessageAndNoCapture)
{
    // `blocker` is a file, so no folder can be made beneath it.
    const juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().create());
    state().getSettings().setValue (AppSettings::captureFolderKey, blocker.getFile().getChildFile ("Captures").getFullPathName());

    testsupport::LogCapture log;
    captureButton().triggerClick();

    // Without a display the document logs its alerts instead of showing them.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return ! log.linesStartingWith ("Alert not shown").isEmpty(); }));
    EXPECT_TRUE (log.linesStartingWith ("Alert not shown")[0].contains ("Capture Audio: The capture folder cannot be created"));
    EXPECT_FALSE (processor.getNonAraRenderer()->isCapturing());
    EXPECT_FALSE (captureButton().getToggleState()) << "the button is back to \"Capture Audio\"";
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1);

    // A folder that is missing but can be made is made.
    const juce::TemporaryFile fresh;
    // Two levels of folders that do not exist yet under a temporary path.
    const auto folder = fresh.getFile().getChildFile ("deeper/Captures");
    state().getSettings().setValue (AppSettings::captureFolderKey, folder.getFullPathName());
    view().setCapturing (true);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (processor.getNonAraRenderer()->isCapturing());
    play (0.5);
    view().setCapturing (false);
    EXPECT_EQ (clips().size(), 1u);
    EXPECT_TRUE (folder.getChildFile (clips().front()->name).existsAsFile());
    // The made folders are removed along with the temporary path.
    fresh.getFile().deleteRecursively();
}

TEST_F (NonAraViewTest, ClosingTheEditorDuringACaptureKeepsTheClip)
{
    const auto name = track();
    view().setCapturing (true);
    play (1.0);
    // Closing the editor stops the capture and still keeps its clip.
    editor.reset();

    EXPECT_FALSE (processor.getNonAraRenderer()->isCapturing());
    ASSERT_EQ (state().getClipKeys (name).size(), 1u);
}

// The host loops back during a capture: the overlay says that the host jumped and that
// stopping keeps what came before, the jump is logged once, and Stop Capture adds the pass
// before the jump as the clip, in its place.
TEST_F (NonAraViewTest, AHostJumpDuringACaptureIsShownAndStoppingKeepsThePassBefore)
{
    testsupport::LogCapture log;
    view().setCapturing (true);
    // The loop runs from 2 s to 6 s and play starts at 2 s, so 5 s of playing passes 6 s and jumps
    // back.
    transport.loop = std::pair { 2.0, 6.0 };
    transport.moveTo (2.0);
    play (5.0);

    auto& overlay = view().getWorkspace().getCaptureOverlay();
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return overlay.hasHostJumped(); }));
    EXPECT_FALSE (overlay.isBusyBarShown());

    view().setCapturing (false);
    ASSERT_EQ (clips().size(), 1u);
    EXPECT_DOUBLE_EQ (clips().front()->start, 2.0);
    EXPECT_NEAR (clips().front()->end, 6.0, 1.0e-9);
    EXPECT_EQ (log.linesStartingWith ("Capture took no more audio").size(), 1);
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 0);

    view().setCapturing (true);
    // Starting a new capture clears the jump flag.
    EXPECT_FALSE (overlay.hasHostJumped()) << "a new capture";
}

TEST_F (NonAraViewTest, TheColourSettingsRecolourTheEditedTracksNotesAndClips)
{
    addAnalysedClip ("take.wav", 0.0, 2.0);
    auto name = track();
    const auto group = model().findGroupIndex (name);

    // The note colour is given in upper case and the waveform colour in lower case; both are read
    // as ARGB.
    state().getSettings().setValue (AppSettings::midiNoteColourKey, "FF3366CC");
    state().getSettings().setValue (AppSettings::waveformColourKey, "ff11aa22");
    view().settingsChanged();

    // The note colour reaches the group and the clip's layer; the waveform colour reaches the
    // track row and its clip view.
    EXPECT_EQ (model().getGroupColour (group), 0xff3366ccu);
    EXPECT_EQ ((juce::uint32) model().getLayer (track() + "|take.wav")->colour, 0xff3366ccu);
    const auto* row = view().getWorkspace().findTrackView (track());
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumClipViews(), 1);
    EXPECT_EQ (row->getColour(), juce::Colour (0xff11aa22));
    EXPECT_EQ (row->getClipView (0).getColour(), juce::Colour (0xff11aa22));
}

TEST_F (NonAraViewTest, ASettingsReloadWritesNoSettingsBack)
{
    // The settings tell their listeners after every save, their own too: a listener that
    // wrote them would reload them without end.
    auto& settings = state().getSettings();
    // Saves once, then waits 300 ms so that the file's time and text can be recorded after the
    // save.
    settings.setValue (AppSettings::mouseWheelActionKey, 0);
    support::pumpMessagesFor (300);
    const auto file = AppSettings::getSettingsFile();
    const auto written = file.getLastModificationTime();
    const auto text = file.loadFileAsString();

    view().settingsChanged();
    support::pumpMessagesFor (300);

    EXPECT_EQ (view().getViewModel().wheelAction, 0);
    // Neither the modification time nor the contents may change after the reload.
    EXPECT_EQ (file.getLastModificationTime(), written);
    EXPECT_EQ (file.loadFileAsString(), text);
}

TEST_F (NonAraViewTest, EveryChangeOfTheTracksSettingsMarksTheStateDirty)
{
    addAnalysedClip ("take.wav", 0.0, 2.0);
    auto name = track();
    const auto group = model().findGroupIndex (name);
    ASSERT_GE (group, 0);

    struct Case
    {
        const char* what;
        std::function<void (PitchModel&, int)> change;
    };

    // Each case changes one stored setting of the track's group through `PitchModel`.
    const Case cases[] = {
        { "audio muted", [] (PitchModel& m, int g) { m.setPlayAudio (g, false); } },
        { "notes played", [] (PitchModel& m, int g) { m.setPlayMidi (g, true); } },
        { "audio gain", [] (PitchModel& m, int g) { m.setAudioPlayVol (g, 0.5f); } },
        { "notes gain", [] (PitchModel& m, int g) { m.setMidiVol (g, 0.5f); } },
        { "audio pan", [] (PitchModel& m, int g) { m.setAudioPlayPan (g, 0.25f); } },
        { "notes pan", [] (PitchModel& m, int g) { m.setMidiPan (g, 0.25f); } },
        // The clip's note has full strength: this hides no note, so only the setting changes.
        { "sensitivity", [] (PitchModel& m, int g) { m.setNoteStart (g, 0.45f, true); } },
        { "pitch bends", [] (PitchModel& m, int g) { m.setShowPitchbends (g, ! m.getGroupBool (g, IDs::ShowPitchbends)); } },
        { "notes hidden", [] (PitchModel& m, int g) { m.setLayerVisible (g, PitchModel::midiKind, false); } },
    };

    for (const auto& c : cases)
    {
        // A deep copy of the group's tree before the change, used to prove that the change altered
        // stored state.
        const auto before = model().getGroupTree().getChild (group).createCopy();
        // The counter listens only while the change is made.
        DirtyCounter dirty;
        processor.addListener (&dirty);
        c.change (model(), group);
        processor.removeListener (&dirty);
        ASSERT_FALSE (model().getGroupTree().getChild (group).isEquivalentTo (before)) << c.what << " changes no stored setting";
        EXPECT_GE (dirty.count, 1) << c.what << " must reach the saved project";
    }
}

TEST_F (NonAraViewTest, ANoteEditMarksTheStateDirtyAndSoDoesUndoingItAway)
{
    DirtyCounter dirty;
    processor.addListener (&dirty);
    auto& undo = view().getUndoManager();
    // A throwaway tree; any change made through the view's undo manager counts as a note edit.
    juce::ValueTree edited ("Edited");

    undo.beginNewTransaction ("Move Note");
    edited.setProperty ("x", 1, &undo);
    // Dirty notifications arrive through the message loop.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return dirty.count == 1; }));

    undo.undo();
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return dirty.count == 2; })) << "the undone state must be saved too";
    EXPECT_FALSE (undo.canUndo());

    // A history cleared to nothing is no change of the notes.
    undo.clearUndoHistory();
    support::pumpMessagesFor (50);
    EXPECT_EQ (dirty.count, 2);
    processor.removeListener (&dirty);
}

const juce::String missingAudioAlert ("Alert not shown (no display): Capture Audio file not found");

TEST_F (NonAraViewTest, WithAClipsAudioMissingAnotherModelOrReanalysisChangesNothingAndTheNotesStay)
{
    // The clip's file is removed before the clip is added, so its notes exist but its audio does
    // not.
    state().getClipFile ("gone.wav").deleteFile();
    addAnalysedClip ("gone.wav", 0.0, 2.0);
    auto name = track();
    const auto group = model().findGroupIndex (name);
    const juce::String modelBefore ("general");
    model().setGroupString (group, IDs::PitchAlgoName, modelBefore);
    view().getToolbar().setAlgorithm (modelBefore);
    const auto key = track() + "|gone.wav";
    // The notes count as kept when the clip's layer still exists and holds exactly its one note.
    const auto notesKept = [&] (PitchModel& m)
    {
        const auto layer = m.getLayer (key);
        return layer != nullptr && layer->notes != nullptr && layer->notes->byStart.size() == 1;
    };

    // The user picks another model in the toolbar.
    testsupport::LogCapture log;
    auto* combo = dynamic_cast<LabeledComboToolbarItem*> (view().getToolbar().getItemComponent (ZernoToolbarFactory::algorithmItem));
    ASSERT_NE (combo, nullptr);
    // `sendNotificationSync` runs the combo box's handler before the checks below.
    combo->getComboBox().setText ("grand piano", juce::sendNotificationSync);

    EXPECT_EQ (log.linesStartingWith (missingAudioAlert).size(), 1);
    // The model keeps its old algorithm, and the combo box goes back to its old text.
    EXPECT_EQ (model().getGroupString (group, IDs::PitchAlgoName), modelBefore);
    EXPECT_EQ (combo->getComboBox().getText(), modelBefore) << "the label stays";
    EXPECT_TRUE (notesKept (model()));

    // Re-analyze, a later action, alerts again and keeps the notes too.
    ASSERT_TRUE (support::pumpMessagesUntil ([&]
    {
        view().analyzeSelectedTrack();
        return log.linesStartingWith (missingAudioAlert).size() == 2;
    }));
    EXPECT_TRUE (notesKept (model()));
    // No note task is queued or running afterwards.
    EXPECT_EQ (state().getNumPendingNoteTasks() + state().getNumRunningNoteTasks(), 0);

    // SAVE MIDI writes them, and a saved state gives them back.
    juce::TemporaryFile midiFile (".mid");
    view().getWorkspace().getNoteEditorHeader().saveToChosenFile (midiFile.getFile());
    juce::MidiFile written;
    juce::FileInputStream in (midiFile.getFile());
    ASSERT_TRUE (in.openedOk() && written.readFrom (in));
    int noteOns = 0;

    // Counts note-on events across all tracks of the written file.
    for (int t = 0; t < written.getNumTracks(); ++t)
        for (const auto* event : *written.getTrack (t))
            noteOns += event->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 1);

    ZernoPluginProcessor restored;
    const auto saved = stateOf (processor);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (notesKept (restored.getNonAraGlobalState()->getPitchModel()));
}

TEST_F (NonAraViewTest, ClipsWithoutAudioInAStateReadGiveOneAlertAndAreAllKept)
{
    // Even 2000 clips without audio must give only one alert.
    for (const int count : { 3, 2000 })
    {
        // A project saved before its clips were analysed, read where the capture folder was cleaned.
        testnonara::PreparedProcessor source;

        for (int i = 0; i < count; ++i)
            source.state().addClip ("Capture", "missing-" + juce::String (i) + ".wav", (double) i, 1.0);

        const auto saved = stateOf (source.processor);
        ZernoPluginProcessor restored;
        restored.prepareToPlay (rate, blockSize);
        testsupport::LogCapture log; // after the document's own log opened
        restored.setStateInformation (saved.getData(), (int) saved.getSize());

        EXPECT_EQ (log.linesStartingWith (missingAudioAlert).size(), 1) << count << " clips";
        const auto* kept = restored.getNonAraGlobalState()->getClips ("Capture");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ ((int) kept->size(), count);

        // Both kinds of request of one action share the alert.
        auto name = juce::String ("Capture");
        auto& m = restored.getNonAraGlobalState()->getPitchModel();
        // Showing the spectrogram asks for the same missing audio, yet the alert count must stay
        // at one.
        m.setLayerVisible (m.findGroupIndex (name), PitchModel::spectrogramKind, true);
        EXPECT_EQ (log.linesStartingWith (missingAudioAlert).size(), 1) << count << " clips";
    }
}

TEST_F (NonAraViewTest, AClipWhoseAudioIsPutBackAndAnalysedShowsItsWaveformAndNoInstructions)
{
    // A clip saved without notes, whose WAV was away when the project was read.
    state().getClipFile ("back.wav").deleteFile();
    state().addClip (track(), "back.wav", 0.0, 1.0);
    auto* row = view().getWorkspace().findTrackView (track());
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getNumClipViews(), 1);
    EXPECT_FALSE (row->getClipView (0).hasAudio());
    EXPECT_TRUE (view().getWorkspace().isCaptureOverlayShown());

    // Writes 1 s of audio for the clip, then analyses it and waits up to 120 s for its layer to
    // appear.
    testnonara::writeClip (state(), "back.wav", 1.0);
    view().analyzeSelectedTrack();

    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return model().getLayer (track() + "|back.wav") != nullptr; }, 120000));
    EXPECT_FALSE (view().getWorkspace().isCaptureOverlayShown());
    // The waveform can arrive later than the layer, so it gets its own wait of up to 30 s.
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return row->getClipView (0).hasAudio(); }, 30000)) << "the notice stays";
}

TEST (NonAraViewOnAraBoundProcessor, CaptureStartStopAndCloseAddNoClip)
{
    // A host that binds the instance for playback only still opens a plain editor: the
    // view is the capture view, but the instance has no capture renderer.
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry(), { true, true } };
    ZernoPluginProcessor processor;
    // The instance is bound only as a playback renderer.
    ASSERT_TRUE (host.bind (processor, ara::PlugInInstanceRole::playbackRenderer));
    auto editor = std::make_unique<ZernoEditor> (processor);
    auto* view = dynamic_cast<ZernoNonAraEditorView*> (editor->getView());
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (processor.getNonAraRenderer(), nullptr);

    testsupport::LogCapture log;
    view->setCapturing (true);
    view->setCapturing (false);
    // Without a capture renderer, stopping logs one "Capture gave no audio" error and adds
    // nothing.
    EXPECT_EQ (log.linesStartingWith ("ERROR Capture gave no audio").size(), 1);
    EXPECT_TRUE (view->getWorkspace().isCaptureOverlayShown()) << "the instructions again";

    const auto track = view->getEditingTrack();
    // Closing the editor during such a capture adds no clip either.
    view->setCapturing (true);
    editor.reset();
    EXPECT_TRUE (processor.getNonAraGlobalState()->getClipKeys (track).empty());
}
} // namespace nonaraviewtest
