/*
 * Tests the ARA editor view against a simulated ARA host. The fixture builds a document of region
 * sequences, musical contexts and playback regions. Each test binds one or more processors to that
 * document, opens editors on them and sends host notifications. The checks cover how track names
 * come from sequences and which track an editor starts on. They also cover how host selections and
 * time ranges reach the view, the playhead and the song model, and that a removed musical context
 * leaves no pointer behind. Finally they cover how undo history changes reach the host as content
 * notices, and when the track selector is refilled.
 */
#include "ui/editor/ZernoAraEditorView.h"

#include "model/SongDataModelAra.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/ara/ZernoAraFactory.h"
#include "plugin/ara/ZernoDocumentController.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/plugin/NonAraFixtures.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/workspaces/WorkspaceComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using ara::ARARegionSequence;

/** A plug-in instance bound to the host's document in every role, with its editor open. */
struct BoundEditor
{
    // The processor is bound first. The stored track is written to the UI tree before the editor
    // exists, so the view can read it while it is built.
    BoundEditor (SimulatedAraHost& host, const juce::String& storedTrack = {})
    {
        host.bind (processor);

        if (storedTrack.isNotEmpty())
            processor.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, storedTrack, nullptr);

        editor = std::make_unique<ZernoEditor> (processor);
    }

    // Releases the editor while the processor it was built on still exists.
    ~BoundEditor() { editor.reset(); }

    // The dynamic_cast to a reference throws std::bad_cast if the editor's view is not an ARA
    // view.
    ZernoAraEditorView& view() const { return dynamic_cast<ZernoAraEditorView&> (*editor->getView()); }
    NoteEditor& noteEditor() const { return *view().getNoteEditor(); }

    // Returns an empty string when no layer is active, so a comparison fails instead of
    // dereferencing null.
    juce::String activeLayerKey() const
    {
        const auto* layer = noteEditor().getActiveLayer();
        return layer != nullptr ? layer->key : juce::String();
    }

    // Declared before editor; members are destroyed in reverse order, so the processor outlives
    // the editor.
    ZernoPluginProcessor processor;
    std::unique_ptr<ZernoEditor> editor;
};

/** Four region sequences over two musical contexts: "Piano" (regions at 0 s and 12 s), one
    with an empty name (in the second context), one without a name and "Clip|Two" (one
    region). */
struct AraViewTest : public ::testing::Test
{
    AraViewTest()
    {
        // The order of addition fixes each track's place: Piano, the empty-named sequence, the
        // nameless one, then Clip|Two. The expected name lists in the tests follow this order.
        firstContext = host.addMusicalContext();
        secondContext = host.addMusicalContext();
        piano = host.addRegionSequence ("Piano");
        // An optional that holds an empty string is a name that is empty. An empty optional is no
        // name at all. The tests expect "Track 2" for the first and "no name" for the second.
        unnamed = addSequence (std::optional<juce::String> (juce::String()), secondContext);
        nameless = addSequence (std::optional<juce::String>(), firstContext);
        clipTrack = host.addRegionSequence ("Clip|Two");

        // One channel of 48000 samples at 48 kHz, shared by all three regions. What the tests rely
        // on are the regions' start times and their 1-second durations.
        auto* modification = host.addAudioModification (host.addAudioSource (juce::AudioBuffer<float> (1, 48000), 48000.0));
        pianoRegion = host.addPlaybackRegion (modification, piano, 0.0, 1.0);
        laterPianoRegion = host.addPlaybackRegion (modification, piano, 12.0, 1.0);
        clipRegion = host.addPlaybackRegion (modification, clipTrack, 0.0, 1.0);

        // Following the DAW selection starts off in each test. The settings belong to the document
        // controller, so every editor bound to the host sees this value.
        settings().setValue (AppSettings::followDawSelectionKey, false);
    }

    ARARegionSequence* addSequence (std::optional<juce::String> name, ara::ARAMusicalContext* context)
    {
        ara::ARARegionSequenceProperties properties;
        properties.name = name;
        // orderIndex is the current count, so each sequence added here goes after those already in
        // the document.
        properties.orderIndex = (juce::int32) host.getDocument()->getRegionSequences().size();
        properties.musicalContext = context;
        return host.addRegionSequence (properties);
    }

    ZernoDocumentController& controller() const { return host.getSpecialisation<ZernoDocumentController>(); }
    AppSettings& settings() const { return controller().getSettings(); }

    /** An analysed note layer for each region, as the analysis stores them. */
    void storeLayers()
    {
        // Each region gets the same clip result holding one note. It is stored under the region's
        // key and its sequence's track name.
        for (auto* region : { pianoRegion, laterPianoRegion, clipRegion })
            controller().storeRegionNoteLayer (controller().getRegionKey (region),
                                               ZernoDocumentController::getTrackName (region->getRegionSequence()),
                                               testnonara::clipResults (0.0, 1.0, { testnotes::noteAt (0.2f, 0.6f, 60) }));
    }

    juce::String layerKeyOf (ara::ARAPlaybackRegion* region) const
    {
        // The key is the track name, "|" and the region key. The tests append ":midi" to it for
        // the layer that the view makes active.
        return ZernoDocumentController::getTrackName (region->getRegionSequence()) + "|" + controller().getRegionKey (region);
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry(), { true, true } };
    ara::ARAMusicalContext* firstContext {};
    ara::ARAMusicalContext* secondContext {};
    ARARegionSequence* piano {};
    ARARegionSequence* unnamed {};
    ARARegionSequence* nameless {};
    ARARegionSequence* clipTrack {};
    ara::ARAPlaybackRegion* pianoRegion {};
    ara::ARAPlaybackRegion* laterPianoRegion {};
    ara::ARAPlaybackRegion* clipRegion {};
};

TEST_F (AraViewTest, TracksAreNamedByPlaceWhenEmptyAndWithoutSeparators)
{
    BoundEditor bound (host);
    auto& view = bound.view();

    // An empty name becomes its 1-based place, so the second sequence is "Track 2". A missing name
    // becomes "no name", and "|" is stripped from "Clip|Two".
    EXPECT_EQ (view.getTrackNames(), juce::StringArray ({ "Piano", "Track 2", "no name", "ClipTwo" }));
    EXPECT_EQ (view.getEditingTrack(), "Piano") << "the first track no editor edits";

    // Hiding the first sequence moves the empty-named one to the first place.
    host.hideRegionSequences (bound.processor, { piano });
    EXPECT_EQ (view.getTrackNames(), juce::StringArray ({ "Track 1", "no name", "ClipTwo" }));

    struct Case
    {
        const char* track;
        ARARegionSequence* sequence;
        ara::ARAMusicalContext* context;
    };

    // The hidden "Piano" and the raw "Clip|Two" find no sequence. Each case also checks that the
    // view and the song model report the same musical context.
    for (const auto& c : { Case { "Track 1", unnamed, secondContext }, Case { "ClipTwo", clipTrack, firstContext },
                            Case { "no name", nameless, firstContext }, Case { "Piano", nullptr, firstContext },
                            Case { "Clip|Two", nullptr, firstContext } })
    {
        view.selectEditingTrack (c.track);
        EXPECT_EQ (view.findEditingRegionSequence(), c.sequence) << c.track;
        EXPECT_EQ (view.getMusicalContext(), c.context) << c.track;
        EXPECT_EQ (controller().getSongModel()->getMusicalContext(), c.context) << c.track;
    }

    // Hiding nothing brings all four tracks back.
    host.hideRegionSequences (bound.processor, {});
    EXPECT_EQ (view.getTrackNames().size(), 4);
}

TEST_F (AraViewTest, ASecondEditorStartsOnTheSelectedTrackOnlyWhenNoOtherEditorHasIt)
{
    BoundEditor first (host, "Clip|Two");
    EXPECT_EQ (first.view().getEditingTrack(), "ClipTwo") << "a stored name is read without \"|\"";

    struct Case
    {
        ARARegionSequence* selected;
        const char* expected;
    };

    // Only the first editor stays open across cases; each iteration's processor and editor end
    // with the loop body. Only nameless is started on as selected. The other selections, including
    // clipTrack, which the first editor holds, start on "Piano".
    for (const auto& c : { Case { clipTrack, "Piano" }, Case { piano, "Piano" }, Case { nameless, "no name" },
                           Case { unnamed, "Piano" } })
    {
        // The host's selection is there before the editor opens.
        ZernoPluginProcessor processor;
        host.bind (processor);
        host.notifySelection (processor, ara::ARAViewSelection ({}, { c.selected }));
        ZernoEditor editor (processor);
        EXPECT_EQ (editor.getView()->getEditingTrack(), c.expected);
    }
}

TEST_F (AraViewTest, OnlyTheActiveEditorFollowsTheHostSelection)
{
    storeLayers();
    BoundEditor inactive (host, "Piano");
    BoundEditor active (host, "Piano");
    // The editor opened last is the active one.
    ASSERT_EQ (controller().getActiveEditor(), active.editor.get());

    const ara::ARAViewSelection laterPiano ({ laterPianoRegion }, {});
    const ara::ARAViewSelection clip ({ clipRegion }, {});

    // Following off: the region's layer becomes active, the track stays.
    for (auto* bound : { &inactive, &active })
        host.notifySelection (bound->processor, laterPiano);
    // Both processors got the same selection, and following is off, so neither editor changes its
    // track.
    EXPECT_EQ (active.view().getEditingTrack(), "Piano");
    EXPECT_EQ (active.activeLayerKey(), layerKeyOf (laterPianoRegion) + ":midi");
    // Only the active editor moves its active layer to the selected region's.
    EXPECT_NE (inactive.activeLayerKey(), layerKeyOf (laterPianoRegion) + ":midi");

    // Following on: the region's track is edited and its layer made active.
    for (auto* bound : { &inactive, &active })
        bound->view().setFollowDawSelection (true, false);
    // Turning following on through the view writes the shared setting through to the properties
    // file.
    EXPECT_TRUE (settings().getPropertiesFile().getBoolValue (AppSettings::followDawSelectionKey));

    for (auto* bound : { &inactive, &active })
        host.notifySelection (bound->processor, clip);
    EXPECT_EQ (active.view().getEditingTrack(), "ClipTwo");
    EXPECT_EQ (active.activeLayerKey(), layerKeyOf (clipRegion) + ":midi");
    // The inactive editor ignores the selection even with following on.
    EXPECT_EQ (inactive.view().getEditingTrack(), "Piano");

    // A selection of nothing selects nothing.
    host.notifySelection (active.processor, {});
    EXPECT_EQ (active.view().getEditingTrack(), "ClipTwo");
    // Put back to off, as the fixture's constructor expects, because the value was written to the
    // shared settings.
    settings().setValue (AppSettings::followDawSelectionKey, false);
}

TEST_F (AraViewTest, TheHostsTimeRangeBecomesTheHostSelectionAndTheLoopDefault)
{
    struct Case
    {
        std::optional<ara::ARAContentTimeRange> range;
        juce::Range<float> loop;
    };

    // ARAContentTimeRange holds start and duration, so {1.5, 2.0} gives a loop from 1.5 to 3.5. A
    // zero duration gives an empty loop at 6, and no range gives the default 0 to 4.
    for (const auto& c : { Case { ara::ARAContentTimeRange { 1.5, 2.0 }, { 1.5f, 3.5f } },
                           Case { ara::ARAContentTimeRange { 6.0, 0.0 }, { 6.0f, 6.0f } },
                           Case { std::nullopt, { 0.0f, 4.0f } } })
    {
        ZernoPluginProcessor processor;
        host.bind (processor);
        host.notifySelection (processor, ara::ARAViewSelection ({}, {}, c.range));
        ZernoEditor editor (processor);
        auto& view = dynamic_cast<ZernoAraEditorView&> (*editor.getView());

        const auto loop = processor.getPlayHeadState().getLoopRange();
        EXPECT_EQ (juce::Range<float> (loop.start, loop.end), c.loop);
        // The visible range stays 0 to 10 in every case; only the loop follows the host's range.
        EXPECT_EQ (view.getViewModel().getVisibleTimeRange(), juce::Range<double> (0.0, 10.0));

        host.notifySelection (processor, ara::ARAViewSelection ({}, {}, ara::ARAContentTimeRange { 3.0, 0.0 }));
        EXPECT_EQ (view.getViewModel().getHostSelection(), juce::Range<float> (3.0f, 3.0f)) << "zero length stays zero";
        host.notifySelection (processor, ara::ARAViewSelection ({}, {}, ara::ARAContentTimeRange { 3.0, 1.25 }));
        // Start 3.0 plus duration 1.25 gives the end 4.25.
        EXPECT_EQ (view.getViewModel().getHostSelection(), juce::Range<float> (3.0f, 4.25f));
    }
}

TEST_F (AraViewTest, AStoredLoopIsHandedToTheHostWhenTheEditorOpens)
{
    using Kind = SimulatedAraHostRecords::PlaybackRequestKind;

    struct Case
    {
        bool isLoop;
        const char* range;
        juce::Range<float> loop;
    };

    // The stored range is "start|end" text. The loop range is restored and handed to the host
    // whether or not looping is stored.
    for (const auto& c : { Case { true, "2.5|6", { 2.5f, 6.0f } },
                           Case { false, "1|3", { 1.0f, 3.0f } },
                           Case { true, "5|", { 0.0f, 4.0f } } })   // an empty range: the default
    {
        SCOPED_TRACE (c.range);
        ZernoPluginProcessor processor;
        host.bind (processor);
        processor.getUiState().setProperty (ZernoEditorViewBase::isLoopKey, c.isLoop, nullptr);
        processor.getUiState().setProperty (ZernoEditorViewBase::loopRangeKey, c.range, nullptr);
        // Requests from earlier binds are cleared, so the list holds only those made while this
        // editor opens.
        host.records.playbackRequests.clear();

        ZernoEditor editor (processor);

        const auto loop = processor.getPlayHeadState().getLoopRange();
        EXPECT_EQ (juce::Range<float> (loop.start, loop.end), c.loop);

        const auto& requests = host.records.playbackRequests;
        ASSERT_FALSE (requests.empty());

        if (c.isLoop)
        {
            // With looping stored, cycling is switched on (a first value of 1.0) before any other
            // request.
            EXPECT_TRUE (requests.front().kind == Kind::enableCycle && requests.front().first == 1.0) << "cycling first";
        }

        // The last request gives start and length, not an end. For "2.5|6" that is 2.5 and 3.5.
        EXPECT_EQ (requests.back().kind, Kind::setCycleRange);
        EXPECT_DOUBLE_EQ (requests.back().first, c.loop.getStart());
        EXPECT_DOUBLE_EQ (requests.back().second, c.loop.getLength());
    }
}

TEST_F (AraViewTest, TheMusicalContextFollowsTheSelectionAndIsDroppedWhenDestroyed)
{
    BoundEditor bound (host, "Piano");
    auto& view = bound.view();
    auto& playHead = bound.processor.getPlayHeadState();
    EXPECT_EQ (view.getMusicalContext(), firstContext);
    EXPECT_EQ (playHead.getMusicalContext(), firstContext);

    // Selecting unnamed moves the view to its context, secondContext.
    host.notifySelection (bound.processor, ara::ARAViewSelection ({}, { unnamed }));
    EXPECT_EQ (view.getMusicalContext(), secondContext);
    EXPECT_EQ (view.getEditingTrack(), "Piano") << "following is off";

    // unnamed is moved to firstContext before secondContext is removed, so no sequence still
    // refers to the removed context.
    host.updateRegionSequence (unnamed, [this] (auto& p) { p.musicalContext = firstContext; });
    host.removeMusicalContext (secondContext);
    EXPECT_EQ (view.getMusicalContext(), nullptr);
    EXPECT_EQ (playHead.getMusicalContext(), nullptr) << "no pointer to a destroyed context is kept";
    EXPECT_EQ (controller().getSongModel()->getMusicalContext(), nullptr);

    auto* third = host.addMusicalContext();
    EXPECT_EQ (view.getMusicalContext(), third) << "a new context is taken while the view has none";
}

TEST_F (AraViewTest, EveryUndoHistoryChangeWithSomethingLeftTellsTheHostAboutEachRegionOfTheTrack)
{
    BoundEditor bound (host, "Piano");
    auto& undo = bound.view().getUndoManager();
    juce::ValueTree edited ("Edited");

    // Clears earlier notices, applies the change and pumps messages briefly so queued work runs.
    // It then lets the host deliver model updates and returns the notice counts for Piano's two
    // regions.
    const auto noticesAfter = [&] (const std::function<void()>& change)
    {
        host.records.contentNotices.clear();
        change();
        support::pumpMessagesFor (30);
        host.notifyModelUpdates();
        return std::make_pair (host.records.noticesFor (pianoRegion).size(), host.records.noticesFor (laterPianoRegion).size());
    };

    // A single undoable property change on an unrelated tree is enough. Each of Piano's regions
    // must get a notice, not just one of them.
    const auto edit = noticesAfter ([&] { undo.beginNewTransaction ("Move Note"); edited.setProperty ("x", 1, &undo); });
    EXPECT_GT (edit.first, 0u);
    EXPECT_GT (edit.second, 0u);

    const auto undone = noticesAfter ([&] { undo.undo(); });
    EXPECT_GT (undone.first, 0u) << "back to an empty history the host must still hear of it";
    EXPECT_GT (undone.second, 0u);

    // Clearing leaves nothing to undo or redo, and neither region hears of it.
    EXPECT_EQ (noticesAfter ([&] { undo.clearUndoHistory(); }), std::make_pair (size_t {}, size_t {}));
    EXPECT_TRUE (host.records.noticesFor (clipRegion).empty()) << "another track's region";
}

TEST_F (AraViewTest, AClickInAnotherTracksEditorMovesTheKeyboardPreviewAndSilencesIt)
{
    BoundEditor bound (host, "Piano");
    auto& keyboard = controller().getKeyboardState();
    // Clicking a track moves the keyboard preview to that track's region sequence.
    bound.view().trackClicked ("Piano");
    EXPECT_EQ (controller().getKeyboardRegionSequence().load(), piano);

    // Note 60 on MIDI channel 1 at full velocity.
    keyboard.noteOn (1, 60, 1.0f);
    bound.view().trackClicked ("Piano");
    EXPECT_TRUE (keyboard.isNoteOn (1, 60)) << "the same sequence keeps playing";

    bound.view().trackClicked ("ClipTwo");
    EXPECT_EQ (controller().getKeyboardRegionSequence().load(), clipTrack);
    // The mask 0xffff covers channels 1 to 16, so note 60 must be off on every channel after the
    // move.
    EXPECT_FALSE (keyboard.isNoteOnForChannels (0xffff, 60));
}

TEST_F (AraViewTest, DocumentEditsRefillTheTrackSelectorOnlyAfterTheHostsEdit)
{
    BoundEditor bound (host);
    auto& view = bound.view();

    host.beginEditing();
    auto* drums = host.addRegionSequence ("Drums");
    // The new sequence shows in getTrackNames at once, making 5 tracks, while the combo box waits
    // for endEditing.
    EXPECT_EQ (view.getTrackNames().size(), 5);
    EXPECT_NE (view.getToolbar().getTrackSelector()->getComboBox().getNumItems(), 6) << "not refilled during the edit";
    host.endEditing();
    EXPECT_EQ (view.getToolbar().getTrackSelector()->getComboBox().getNumItems(), 6) << "five tracks and \"<None>\"";

    host.removeRegionSequence (drums);
    // After Drums is removed, the selector again holds four tracks plus "<None>".
    EXPECT_EQ (view.getToolbar().getTrackSelector()->getComboBox().getNumItems(), 5);
}
} // namespace
