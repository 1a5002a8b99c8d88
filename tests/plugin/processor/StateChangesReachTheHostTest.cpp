// What the saved project holds changes the project in the host's eyes: a capture, its
// analysis and a deleted clip each change the hidden "state changed" parameter, with the
// editor window open or closed (an analysis usually ends after the user closed it), and a
// save made then brings the clips and their notes back.

#include "plugin/processor/PluginProcessor.h"

#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoNonAraEditorView.h"

#include "support/MessageLoop.h"
#include "support/PlayThrough.h"
#include "support/TransportPlayHead.h"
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

/** A prepared instance in a host that plays, with its editor open and a host that
    watches the hidden parameter. */
struct Instance
{
    Instance()
    {
        processor.setPlayHead (&transport);
        processor.prepareToPlay (rate, blockSize);
        editor = std::make_unique<ZernoEditor> (processor);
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
} // namespace
