// What the saved project holds changes the project in the host's eyes: a capture, its
// analysis and a deleted clip each change the hidden "state changed" parameter, with the
// editor window open or closed (an analysis usually ends after the user closed it), and a
// save made then brings the clips and their notes back. Reading a saved project changes
// nothing in the host's eyes, whatever is open, in either form of the state.

#include "plugin/processor/PluginProcessor.h"

#include "model/Identifiers.h"
#include "plugin/ara/ZernoAraFactory.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoNonAraEditorView.h"
#include "ui/workspaces/WorkspaceComponentNonAra.h"

#include "support/MessageLoop.h"
#include "support/PlayThrough.h"
#include "support/TransportPlayHead.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/plugin/DirtyCounter.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr int analysisTimeoutMs = 120000;

using NoteList = std::vector<std::tuple<int, float, float>>;

/** The layer's notes as pitch, start and end; empty without a stored analysis. */
NoteList notesOf (const PitchModel& model, const juce::String& key)
{
    NoteList notes;

    if (const auto layer = model.getLayer (key); layer != nullptr && layer->notes != nullptr)
        for (const auto& note : layer->notes->byStart)
            notes.emplace_back (note->pitch, note->startTime, note->endTime);

    return notes;
}

/** The editor a host opens: the instance's open editor, whose place a save keeps. */
std::unique_ptr<ZernoEditor> openEditor (ZernoPluginProcessor& processor)
{
    return std::unique_ptr<ZernoEditor> (dynamic_cast<ZernoEditor*> (processor.createEditor()));
}

/** A prepared instance in a host that plays, with its editor open and a host that
    watches the hidden parameter. */
struct Instance
{
    Instance()
    {
        processor.setPlayHead (&transport);
        processor.prepareToPlay (rate, blockSize);
        editor = openEditor (processor);
        track = editor->getView()->getEditingTrack();
        state().getSettings().getCaptureFolder().deleteRecursively();
        processor.addListener (&host);
    }

    ~Instance()
    {
        processor.removeListener (&host);
        editor.reset();
        processor.setPlayHead (nullptr);
    }

    NonAraGlobalState& state() const { return *processor.getNonAraGlobalState(); }
    PitchModel& model() const { return state().getPitchModel(); }
    ZernoNonAraEditorView& view() const { return dynamic_cast<ZernoNonAraEditorView&> (*editor->getView()); }

    void addAnalysedClip (const juce::String& name, double start)
    {
        state().storeClipResults (name, track, testnonara::clipResults (start, 1.0, { testnotes::noteAt (0.2f, 0.8f, 60) }));
        state().addClip (track, name, start, 1.0);
    }

    testsupport::TransportPlayHead transport { rate, 100.0 };
    ZernoPluginProcessor processor;
    std::unique_ptr<ZernoEditor> editor;
    juce::String track;
    testsupport::DirtyCounter host;
};

TEST (StateChangesReachTheHost, ACaptureItsAnalysisAndADeletedClipMarkTheStateAndASaveKeepsThem)
{
    struct Case
    {
        const char* what;
        bool windowClosedFirst;
        bool notesSaved; // a capture is saved before its analysis ends
        std::function<void (Instance&)> prepare; // with the window open
        std::function<void (Instance&)> act;
    };

    const auto startCaptureAndPlay = [] (Instance& i)
    {
        i.view().setCapturing (true);
        testsupport::playThrough (i.processor, testnonara::quietSine (1.0, rate), i.transport, blockSize);
    };

    const auto stopWithTheButton = [] (Instance& i) { i.view().setCapturing (false); };
    const auto closeTheWindow = [] (Instance& i) { i.editor.reset(); };

    const auto writeClipToAnalyse = [] (Instance& i)
    {
        testnonara::writeClip (i.state(), "take.wav", 1.0);
        i.state().addClip (i.track, "take.wav", 2.0, 1.0);
    };

    const auto waitForTheAnalysis = [] (Instance& i)
    {
        const auto key = i.track + "|take.wav";
        EXPECT_TRUE (support::pumpMessagesUntil ([&] { return i.model().getLayer (key) != nullptr; }, analysisTimeoutMs));
    };

    const auto addTwoAnalysedClips = [] (Instance& i)
    {
        i.addAnalysedClip ("a.wav", 0.0);
        i.addAnalysedClip ("b.wav", 2.0);
    };

    // As the clip menu's Delete does.
    const auto deleteClip = [] (Instance& i) { i.model().removeLayer (i.track, "a.wav"); };

    const Case cases[] = {
        { "a capture stopped with the button", false, false, startCaptureAndPlay, stopWithTheButton },
        { "a capture ended by closing the window", false, false, startCaptureAndPlay, closeTheWindow },
        { "an analysis stored, window open", false, true, writeClipToAnalyse, waitForTheAnalysis },
        { "an analysis stored, window closed", true, true, writeClipToAnalyse, waitForTheAnalysis },
        { "a clip deleted, window open", false, true, addTwoAnalysedClips, deleteClip },
        { "a clip deleted, window closed", true, true, addTwoAnalysedClips, deleteClip },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance source;
        c.prepare (source);

        if (c.windowClosedFirst)
            source.editor.reset();

        const auto before = source.host.count;
        c.act (source);
        EXPECT_GT (source.host.count, before) << "the host must learn that the project changed";

        const auto keys = source.state().getClipKeys (source.track);
        ASSERT_EQ (keys.size(), 1u);

        const auto saved = testnonara::stateOf (source.processor);
        ZernoPluginProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        auto& restoredState = *restored.getNonAraGlobalState();
        EXPECT_EQ (restoredState.getClipKeys (source.track), keys);
        const auto notes = notesOf (source.model(), keys.front());
        EXPECT_EQ (notes.empty(), ! c.notesSaved);
        EXPECT_EQ (notesOf (restoredState.getPitchModel(), keys.front()), notes);
    }
}

/** A clip's analysis with notes of onset strength 1, 0.9 and 0.7: a sensitivity above
    0.7 hides one, one above 0.9 hides two. */
std::shared_ptr<AAudioToPitch::OutputResults> clipOfThreeStrengths (double start)
{
    auto results = testnonara::clipResults (start, 1.0, { testnotes::noteAt (0.1f, 0.3f, 60), testnotes::noteAt (0.4f, 0.6f, 64),
                                                          testnotes::noteAt (0.7f, 0.9f, 67) });
    const float strengths[] = { 1.0f, 0.9f, 0.7f };

    for (size_t i = 0; i < results->notes->byStart.size(); ++i)
        results->notes->byStart[i]->strength = strengths[i];

    return results;
}

RotaryKnob& sensitivityKnob (ZernoEditor& editor)
{
    return dynamic_cast<ZernoNonAraEditorView&> (*editor.getView()).getWorkspace().getNoteEditorHeader().getKnob();
}

TEST (StateChangesReachTheHost, ReadingASavedProjectMarksNothingWhateverIsOpenAndTheSensitivityKnobStillMarks)
{
    struct Case
    {
        const char* what;
        bool windowOpen;
        bool settingsChanged; // every track setting the project carries away from its default
    };

    const Case cases[] = {
        { "window open", true, false },
        { "window closed", false, false },
        { "window open, settings changed", true, true },
        { "window closed, settings changed", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance source;

        for (const auto& [name, start] : { std::pair { "a.wav", 0.0 }, std::pair { "b.wav", 2.0 }, std::pair { "c.wav", 4.0 } })
        {
            source.state().storeClipResults (name, source.track, clipOfThreeStrengths (start));
            source.state().addClip (source.track, name, start, 1.0);
        }

        if (c.settingsChanged)
        {
            auto name = source.track;
            const auto group = source.model().findGroupIndex (name);
            source.model().setNoteStart (group, 0.8f, true);
            source.model().setLayerVisible (group, PitchModel::spectrogramKind, true);
            source.model().setShowPitchbends (group, true);
            source.model().setPlayAudio (group, false);
            source.model().setPlayMidi (group, true);
            source.model().setMidiVol (group, 0.5f);
            source.model().setAudioPlayPan (group, -0.5f);
            source.model().setNotesEdited (group, true);
        }

        const auto keys = source.state().getClipKeys (source.track);
        ASSERT_EQ (keys.size(), 3u);
        const auto saved = testnonara::stateOf (source.processor);

        // A host opens the project: a new instance, prepared, its window open on the
        // project's track or not.
        ZernoPluginProcessor opened;
        opened.prepareToPlay (rate, blockSize);
        std::unique_ptr<ZernoEditor> editor;

        if (c.windowOpen)
        {
            opened.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, source.track, nullptr);
            editor = openEditor (opened);
            ASSERT_TRUE (support::deliverPostedMessages());
        }

        testsupport::DirtyCounter host;
        opened.addListener (&host);
        opened.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (support::deliverPostedMessages());
        EXPECT_EQ (host.count, 0) << "the host must not see a change in a project just opened";

        auto& model = opened.getNonAraGlobalState()->getPitchModel();
        ASSERT_EQ (opened.getNonAraGlobalState()->getClipKeys (source.track), keys);

        for (const auto& key : keys)
            EXPECT_EQ (notesOf (model, key), notesOf (source.model(), key)) << key;

        // Then the user hides notes with the knob of the window (opened now when closed).
        if (editor == nullptr)
            editor = openEditor (opened);

        const auto beforeTheKnob = host.count;
        sensitivityKnob (*editor).setValue (0.95, juce::sendNotificationSync);
        EXPECT_GT (host.count, beforeTheKnob) << "a sensitivity that hides notes changes the project";

        for (const auto& key : keys)
            EXPECT_EQ (notesOf (model, key).size(), 1u) << key;

        opened.removeListener (&host);
        editor.reset();
    }
}

TEST (StateChangesReachTheHost, ReadingTheStateOfAnAraBoundInstanceMarksNothingWhateverIsOpen)
{
    // What a bound instance saves: the framework's binary XML of its tree, whose "ui" tree
    // names the track its window showed.
    SimulatedAraHost sourceHost { ZernoAraFactory::getPlugInEntry() };
    sourceHost.addRegionSequence ("Bass");
    ZernoPluginProcessor source;
    ASSERT_TRUE (sourceHost.bind (source));
    source.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, "Bass", nullptr);
    source.getUiState().setProperty ("editorWidth", 900, nullptr);
    const auto saved = testnonara::stateOf (source);
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()), 4), "VC2!") << "the binary form";

    struct Case
    {
        const char* what;
        bool bound; // a host may give the state before it binds the instance
        bool windowOpen;
    };

    const Case cases[] = {
        { "bound, window open", true, true },
        { "bound, window closed", true, false },
        { "not bound yet, window closed", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
        host.addRegionSequence ("Bass");
        ZernoPluginProcessor opened;

        if (c.bound)
        {
            ASSERT_TRUE (host.bind (opened));
        }

        opened.prepareToPlay (rate, blockSize);
        std::unique_ptr<ZernoEditor> editor;

        if (c.windowOpen)
        {
            editor = openEditor (opened);
            ASSERT_TRUE (support::deliverPostedMessages());
        }

        testsupport::DirtyCounter hostSide;
        opened.addListener (&hostSide);
        opened.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (support::deliverPostedMessages());
        EXPECT_EQ (hostSide.count, 0) << "the host must not see a change in a project just opened";
        EXPECT_EQ ((int) opened.getUiState().getProperty ("editorWidth"), 900) << "the state was read";

        opened.removeListener (&hostSide);
        editor.reset();
    }
}
} // namespace
