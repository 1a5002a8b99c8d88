/*
 * Drives the ARA workspace component against a simulated host document and checks four things: its
 * layout, which region sequence it shows for an editing track, and how its timeline, playhead,
 * wheel and zoom sliders follow the view model and the note editor. The fixture builds every model
 * and service the workspace constructor takes, plus one audio source and modification that all
 * regions are added to. makeWorkspace must run before any check that reaches workspace. Most tests
 * then call setEditingTrack, change the host document or the view model, and read the result back
 * through shownSequence, totalTime and visibleTime.
 */
#include "ui/workspaces/WorkspaceComponent.h"

#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/ruler/SongTimelineFixtures.h"
#include "plugin/thumbnails/WaveformCache.h"
#include "support/MessageLoop.h"
#include "support/TestAudio.h"
#include "support/gui/SyntheticMouse.h"

using namespace noteeditortest;
using Rect = juce::Rectangle<int>;

namespace
{
/** The ARA workspace over a simulated host's document, 1000 × 600, with the services an
    editor view hands it. The host has a playback controller and a 120 bpm context. */
struct WorkspaceComponentTest : public ::testing::Test,
                                public HostTransport
{
    WorkspaceComponentTest()
    {
        // Registers the basic formats on the same manager the waveform cache was built with, so
        // the cache can open the common audio file types.
        formats.registerBasicFormats();
        // Routes the pitch model's callbacks to the fake controller, whose regionKeys map a test
        // fills in to tie layers to a track.
        pitchModel.setCallbacks (&controller);
        host.enableSamplesAccess (source, true);
    }

    // Destroys the workspace first, while the models, caches and host document it was handed still
    // exist.
    ~WorkspaceComponentTest() override { workspace.reset(); }

    // Each call builds a new workspace over the host's current document, replacing any earlier
    // one. The default 1000 × 600 is the size that the layout numbers in the tests are traced
    // from.
    WorkspaceComponent& makeWorkspace (int width = 1000, int height = 600)
    {
        workspace = std::make_unique<WorkspaceComponent> (editorView, *host.getDocument(), playHead, viewModel, pitchModel,
                                                          songModel, settings, cache, commandManager, undoManager, keyboardState);
        workspace->setSize (width, height);
        return *workspace;
    }

    ara::ARAPlaybackRegion* addRegion (ara::ARARegionSequence* sequence, double start, double duration)
    {
        // Every region shares the fixture's one audio modification, so only the sequence, start
        // and duration vary; the returned region can be changed later through the host.
        return host.addPlaybackRegion (modification, sequence, start, duration);
    }

    /** The sequence shown, checking that its row and header come and go together. */
    const ara::ARARegionSequence* shownSequence() const
    {
        // Each call also asserts that the row view, the track header, the single child of the
        // waveforms view and getShownRegionSequence all agree, so every test checks this after
        // each document change.
        auto* view = workspace->getRegionSequenceView();
        EXPECT_EQ (view == nullptr, workspace->getTrackHeader() == nullptr) << "a row comes with its header";
        EXPECT_EQ (workspace->getWaveformsView().getNumChildComponents(), view != nullptr ? 1 : 0);
        EXPECT_EQ (view == nullptr, workspace->getShownRegionSequence() == nullptr);
        return workspace->getShownRegionSequence();
    }

    juce::Range<double> totalTime() const { return viewModel.getTotalTimeRange(); }
    juce::Range<double> visibleTime() const { return viewModel.getVisibleTimeRange(); }

    void setPlayPosition (double seconds)
    {
        // Gives the play head a position in seconds, which the next timerCallback reads.
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSeconds (seconds);
        playHead.update (info, true);
    }

    // Held for the test's whole life so the shared look and feel the components draw with stays
    // alive under them.
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    ara::ARAEditorView editorView { host.getDocumentController() };
    ViewModel viewModel { &playHead };
    juce::ValueTree tree { IDs::PitchViewer };
    PitchModel pitchModel { tree };
    FakePitchModelController controller;
    SongModelNonAra songModel;
    AppSettings settings;
    juce::AudioFormatManager formats;
    WaveformCache cache { formats };
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    juce::MidiKeyboardState keyboardState;

    // One audio source and one modification, shared by every region a test adds.
    ara::ARAAudioSource* source = host.addAudioSource (testsupport::waveformAudio (1, 4 * 8000), 8000.0);
    ara::ARAAudioModification* modification = host.addAudioModification (source);
    std::unique_ptr<WorkspaceComponent> workspace;
};
} // namespace

TEST_F (WorkspaceComponentTest, LayoutPlacesRulerTrackRowNoteEditorAndScrollBars)
{
    auto* bass = host.addRegionSequence ("Bass");
    addRegion (bass, 0.0, 2.0);
    auto& ws = makeWorkspace();
    ws.setEditingTrack ("Bass", {});
    ASSERT_NE (ws.getTrackHeader(), nullptr);

    // At 1000 × 600 the left column is 120 wide and the vertical scroll bar 12, leaving 1000 − 120
    // − 12 = 868 for the time area. The ruler is 35 high, the row 80 and the horizontal scroll bar
    // 12, leaving 600 − 35 − 80 − 12 = 473 for the note editor.
    EXPECT_EQ (ws.getBarsHeader().getBounds(), Rect (0, 0, 120, 35));
    EXPECT_EQ (ws.getBarsHeader().getTitleLabel().getText(), "Bars");
    EXPECT_EQ (ws.getBarTrack().getBounds(), Rect (120, 0, 868, 35));
    EXPECT_EQ (ws.getTrackHeader()->getBounds(), Rect (0, 35, 120, 80));
    EXPECT_EQ (ws.getWaveformsView().getBounds(), Rect (120, 35, 868, 80));
    // The row's bounds are relative to the waveforms view, hence its origin at 0, 0.
    EXPECT_EQ (ws.getRegionSequenceView()->getBounds(), Rect (0, 0, 868, 80));
    EXPECT_EQ (ws.getNoteEditorHeader().getBounds(), Rect (0, 115, 120, 473));
    EXPECT_EQ (ws.getNoteEditor()->getBounds(), Rect (120, 115, 868, 473));
    EXPECT_EQ (ws.getVerticalScrollbar().getBounds(), Rect (988, 115, 12, 473));
    EXPECT_EQ (ws.getHorizontalScrollbar().getBounds(), Rect (120, 588, 868, 12));
    // The overlay runs from the top of the ruler down to the horizontal scroll bar, 588 = 600 −
    // 12, so one playhead marker crosses the ruler, the row and the note editor.
    EXPECT_EQ (ws.getOverlay().getBounds(), Rect (120, 0, 868, 588));

    // The overlay and the scroll bars lie over the rows, and the overlay lets clicks through.
    const auto& children = ws.getChildren();
    EXPECT_GT (children.indexOf (&ws.getOverlay()), children.indexOf (ws.getNoteEditor()));
    EXPECT_GT (children.indexOf (&ws.getVerticalScrollbar()), children.indexOf (&ws.getOverlay()));
    // Both start true, so the check fails unless getInterceptsMouseClicks writes false into each.
    bool self = true, children_ = true;
    ws.getOverlay().getInterceptsMouseClicks (self, children_);
    EXPECT_FALSE (self || children_);

    EXPECT_EQ (ws.getHorizontalScrollbar().getZoomSlider().getTooltip(), "Zoom time in/out");
    EXPECT_EQ (ws.getVerticalScrollbar().getZoomSlider().getTooltip(), "Zoom notes in/out");
}

// Shrinks the workspace through sizes down to zero and back, checking that no child gets a
// negative width or height and that each stays inside the workspace or collapses to an empty
// rectangle.
TEST_F (WorkspaceComponentTest, SmallWorkspacesGetEmptyRowsNeverNegativeOnes)
{
    host.addRegionSequence ("Bass");
    auto& ws = makeWorkspace();
    ws.setEditingTrack ("Bass", {});

    for (const auto size : { juce::Point<int> (131, 46), { 100, 40 }, { 10, 5 }, { 0, 0 }, { 300, 60 } })
    {
        SCOPED_TRACE (size.toString());
        ws.setSize (size.x, size.y);

        for (auto* child : ws.getChildren())
        {
            SCOPED_TRACE (child->getName() + " " + child->getBounds().toString());
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
            EXPECT_TRUE (ws.getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty());
        }

        for (auto* row : ws.getWaveformsView().getChildren())
            EXPECT_GE (row->getHeight(), 0);
    }

    // Just under the least size: the ruler takes what is left above the scroll bar, the rest is empty.
    ws.setSize (131, 46);
    // At 131 × 46 the scroll bars keep their 12: 46 − 12 = 34 goes to the ruler, and the header
    // gets 131 − 12 = 119 of the width, leaving 0 width to the ruler and the horizontal scroll
    // bar.
    EXPECT_EQ (ws.getBarTrack().getBounds(), Rect (119, 0, 0, 34));
    EXPECT_EQ (ws.getBarsHeader().getBounds(), Rect (0, 0, 119, 34));
    EXPECT_EQ (ws.getWaveformsView().getHeight(), 0);
    EXPECT_EQ (ws.getNoteEditor()->getHeight(), 0);
    EXPECT_EQ (ws.getHorizontalScrollbar().getBounds(), Rect (119, 34, 0, 12));
}

// With no editing track the strip keeps one row's height so the note editor stays put, and it
// draws a hint. Choosing a track fills the row and names the track in every header; an empty name
// clears it again.
TEST_F (WorkspaceComponentTest, WithoutAnEditingTrackTheStripAsksForOne)
{
    auto* bass = host.addRegionSequence ("Bass");
    addRegion (bass, 0.0, 2.0);
    auto& ws = makeWorkspace();

    EXPECT_EQ (shownSequence(), nullptr);
    EXPECT_EQ (ws.getWaveformsView().getHeight(), 80) << "one row of height is kept";
    EXPECT_EQ (ws.getNoteEditor()->getY(), 115);
    EXPECT_EQ (ws.getWaveformsView().getEmptyText(), "Select a track to edit");

    // Counts pure white pixels, which serve as the sign that the hint's text was drawn over the
    // strip's darker fill.
    const auto countWhite = [] (const juce::Image& image)
    {
        int white = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                white += image.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;

        return white;
    };

    auto image = paintToImage (ws.getWaveformsView());
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xff555555));
    EXPECT_GT (countWhite (image), 100) << "the hint is drawn";

    ws.setEditingTrack ("Bass", {});
    EXPECT_EQ (shownSequence(), bass);
    EXPECT_EQ (ws.getNoteEditor()->getEditingTrack(), "Bass");
    EXPECT_EQ (ws.getNoteEditorHeader().getEditingTrack(), "Bass");
    EXPECT_EQ (ws.getTrackHeader()->getTrackName(), "Bass");

    ws.setEditingTrack ({}, {});
    EXPECT_EQ (shownSequence(), nullptr);
    EXPECT_EQ (ws.getNoteEditor()->getEditingTrack(), "");
}

// Sequences match a track by exact, case-sensitive name, and the one with the lowest order index
// wins. A name containing "|" is listed with it removed, an unnamed sequence as "no name", and an
// empty name by its place.
TEST_F (WorkspaceComponentTest, TheFirstSequenceInDocumentOrderWithTheTracksNameIsShown)
{
    auto* first = host.addRegionSequence ("Bass");
    auto* second = host.addRegionSequence ("Bass");
    auto* piped = host.addRegionSequence ("Clip|Two");
    auto* unnamed = host.addRegionSequence (ara::ARARegionSequenceProperties {});
    // These order indices fix the document order the lookup walks, whatever order the sequences
    // were created in.
    host.updateRegionSequence (first, [] (auto& p) { p.orderIndex = 1; });
    host.updateRegionSequence (second, [] (auto& p) { p.orderIndex = 2; });
    host.updateRegionSequence (piped, [] (auto& p) { p.orderIndex = 3; });
    auto* emptyNamed = host.addRegionSequence ("");
    host.updateRegionSequence (unnamed, [] (auto& p) { p.orderIndex = 4; });
    host.updateRegionSequence (emptyNamed, [] (auto& p) { p.orderIndex = 5; });

    for (auto* sequence : { first, second, piped, unnamed, emptyNamed })
        addRegion (sequence, 0.0, 1.0);

    auto& ws = makeWorkspace();

    struct Case
    {
        const char* track;
        ara::ARARegionSequence* shown;
    };

    const Case cases[] {
        { "Bass", first },
        { "ClipTwo", piped }, // the track list's names carry no "|"
        { "Clip|Two", nullptr },
        { "no name", unnamed },
        { "Track 5", emptyNamed }, // listed by its place
        { "", nullptr },
        { "bass", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track);
        ws.setEditingTrack (c.track, {});
        EXPECT_EQ (shownSequence(), c.shown);
    }

    // The host puts the second one first: it is the one shown now.
    ws.setEditingTrack ("Bass", {});
    host.updateRegionSequence (second, [] (auto& p) { p.orderIndex = 0; });
    EXPECT_EQ (shownSequence(), second);
}

// Changes the host makes between beginEditing and endEditing reach the workspace only at
// endEditing; outside an edit, each change is applied at once.
TEST_F (WorkspaceComponentTest, TheDocumentIsFollowedOnlyOutsideTheHostsEdits)
{
    auto& ws = makeWorkspace();
    ws.setEditingTrack ("Bass", {});
    EXPECT_EQ (shownSequence(), nullptr);

    host.beginEditing();
    auto* bass = host.addRegionSequence ("Bass");
    addRegion (bass, 0.0, 6.0);
    EXPECT_EQ (shownSequence(), nullptr) << "not while the host edits";
    host.endEditing();
    EXPECT_EQ (shownSequence(), bass);
    // The region ends at 6 s, and the timeline runs one second past the shown audio's end: 0 to 7.
    EXPECT_EQ (totalTime(), juce::Range<double> (0.0, 7.0));

    // Reordered and removed in one edit: the row goes with its sequence.
    host.beginEditing();
    host.updateRegionSequence (bass, [] (auto& p) { p.orderIndex = 7; });
    host.removeRegionSequence (bass);
    // The row is dropped inside the edit, as soon as its sequence is removed; the rebuild waits
    // for endEditing.
    EXPECT_EQ (ws.getRegionSequenceView(), nullptr);
    host.endEditing();
    EXPECT_EQ (shownSequence(), nullptr);
    EXPECT_EQ (ws.getTrackHeader(), nullptr);
    // With nothing shown, the timeline falls back to 0 to 1.
    EXPECT_EQ (totalTime(), juce::Range<double> (0.0, 1.0));

    // A host that removes a sequence outside an edit: the rebuild leaves it out.
    auto* again = host.addRegionSequence ("Bass");
    EXPECT_EQ (shownSequence(), again);
    host.getDocumentController()->destroyRegionSequence (again);
    EXPECT_EQ (ws.getRegionSequenceView(), nullptr);
    EXPECT_EQ (ws.getTrackHeader(), nullptr);
}

// The lookup skips sequences that the editor view reports as hidden, so the next Bass in order is
// shown; an empty hidden list brings the first back.
TEST_F (WorkspaceComponentTest, HiddenSequencesAreLeftOut)
{
    auto* first = host.addRegionSequence ("Bass");
    auto* second = host.addRegionSequence ("Bass");
    auto& ws = makeWorkspace();
    ws.setEditingTrack ("Bass", {});
    EXPECT_EQ (shownSequence(), first);

    editorView.notifyHideRegionSequences ({ first });
    EXPECT_EQ (shownSequence(), second);

    editorView.notifyHideRegionSequences ({ first, second });
    EXPECT_EQ (shownSequence(), nullptr);

    editorView.notifyHideRegionSequences ({});
    EXPECT_EQ (shownSequence(), first);
}

// Total time is the shown audio's end plus one second, or 0 to 1 when nothing is shown. Choosing a
// track widens a visible span under 5 s to 10 s, and a span of 5 s or more is kept when the audio
// moves.
TEST_F (WorkspaceComponentTest, TheTimelineFollowsTheShownAudio)
{
    {
        auto& ws = makeWorkspace();
        EXPECT_EQ (ws.getRegionSequenceView(), nullptr);
        EXPECT_EQ (totalTime(), juce::Range<double> (0.0, 1.0));
        EXPECT_EQ (visibleTime(), juce::Range<double> (0.0, 4.0)) << "where a new workspace starts";

        ws.setEditingTrack ("Bass", {});
        EXPECT_EQ (totalTime(), juce::Range<double> (0.0, 1.0));
        EXPECT_EQ (visibleTime(), juce::Range<double> (0.0, 10.0)) << "4 s is too short";
    }

    auto* bass = host.addRegionSequence ("Bass");
    auto* region = addRegion (bass, 2.0, 6.0);
    auto& ws = makeWorkspace();
    ws.setEditingTrack ("Bass", {});
    // The region starts at 2 s and lasts 6 s, so it ends at 8, plus one: 0 to 9.
    EXPECT_EQ (totalTime(), juce::Range<double> (0.0, 9.0));

    viewModel.setVisibleTimeRange ({ 1.0, 7.0 });
    host.updatePlaybackRegion (region, [] (auto& p) { p.startInPlaybackTime = 20.0; });
    // The region's move arrives through the message loop, so the test pumps it until the end
    // reaches 20 + 6 + 1 = 27.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return totalTime().getEnd() == 27.0; }));
    EXPECT_EQ (visibleTime(), juce::Range<double> (1.0, 7.0)) << "5 s or more stays as it is";
}

// The host's selected range, 3 to 6, sets where a new workspace's visible range starts; here the
// range spans 6 s, from 3 to 9.
TEST_F (WorkspaceComponentTest, TheVisibleRangeStartsAtTheHostsSelection)
{
    editorView.notifySelection ({ {}, {}, ara::ARAContentTimeRange { 3.0, 6.0 } });
    makeWorkspace();
    EXPECT_EQ (visibleTime(), juce::Range<double> (3.0, 9.0));
}

// timerCallback copies the play position onto both the overlay and ruler markers, but leaves them
// still while either the note editor or the workspace is disabled.
TEST_F (WorkspaceComponentTest, TheTimerMovesThePlayheadsUnlessTheEditorIsDisabled)
{
    auto& ws = makeWorkspace();
    viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
    auto& overlayMarker = ws.getOverlay().getPlayheadMarker();
    auto& rulerMarker = ws.getBarTrack().playheadMarker;
    // The ruler marker is moved by its transform, so it is measured from its translation at time
    // zero.
    const auto rulerX = [&] { return rulerMarker.getTransform().getTranslationX(); };
    const auto rulerAtZero = rulerX();

    setPlayPosition (2.5);
    ws.timerCallback();
    EXPECT_EQ (overlayMarker.getBounds(), Rect (217, 0, 2, 588)) << "868 × 2.5 / 10";
    EXPECT_FLOAT_EQ (rulerX() - rulerAtZero, 217.0f);

    for (auto* disabled : std::initializer_list<juce::Component*> { ws.getNoteEditor(), &ws })
    {
        disabled->setEnabled (false);
        setPlayPosition (5.0);
        ws.timerCallback();
        EXPECT_EQ (overlayMarker.getX(), 217) << "stands still";
        EXPECT_FLOAT_EQ (rulerX() - rulerAtZero, 217.0f);
        disabled->setEnabled (true);
    }

    // Once enabled again, the pending 5 s position shows: 868 × 5 / 10 = 434.
    ws.timerCallback();
    EXPECT_EQ (overlayMarker.getX(), 434);
    EXPECT_FLOAT_EQ (rulerX() - rulerAtZero, 434.0f);
}

TEST_F (WorkspaceComponentTest, TheWheelOverTheStripActsAsOverTheNoteEditor)
{
    auto& ws = makeWorkspace();
    viewModel.setTotalTimeRange ({ 0.0, 100.0 });
    viewModel.setVisibleTimeRange ({ 50.0, 60.0 });
    testsupport::SyntheticMouse mouse (ws.getWaveformsView());
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    ws.getWaveformsView().mouseWheelMove (mouse.makeEvent ({ 100.0f, 40.0f }, {}), wheel);
    EXPECT_EQ (visibleTime(), juce::Range<double> (49.375, 59.375)) << "scrolled back";

    ws.getNoteEditor()->setEnabled (false);
    ws.getWaveformsView().mouseWheelMove (mouse.makeEvent ({ 100.0f, 40.0f }, {}), wheel);
    EXPECT_EQ (visibleTime(), juce::Range<double> (49.375, 59.375)) << "a disabled editor takes no wheel";
}

// Both zoom sliders mirror the note editor's scales. The vertical scroll bar is enabled only while
// a layer is shown.
TEST_F (WorkspaceComponentTest, TheScrollBarsFollowTheNoteEditorsZoomAndLayers)
{
    addRegion (host.addRegionSequence ("Bass"), 0.0, 19.0);
    auto& ws = makeWorkspace();
    auto& editor = *ws.getNoteEditor();
    auto& rowSlider = ws.getVerticalScrollbar().getZoomSlider();
    EXPECT_FALSE (ws.getVerticalScrollbar().isEnabled()) << "no layer shown";

    // A group, a region key and stored notes together give Bass one visible MIDI layer, which
    // enables the vertical scroll bar.
    pitchModel.addGroup ("Bass", "Bass", 0xff3080f0);
    controller.regionKeys["Bass"] = { "Bass|region1" };
    pitchModel.getLayerMap().storeNotes ({ "region1", "Bass", 1, 0 }, makeResult ({ { 1.0f, 2.0f, 60 } }));
    juce::String bass ("Bass");
    pitchModel.setGroupBool (pitchModel.findGroupIndex (bass), IDs::ShowMidi, true);
    ws.setEditingTrack ("Bass", {});
    ASSERT_FALSE (editor.getShownLayers().empty());
    EXPECT_TRUE (ws.getVerticalScrollbar().isEnabled());

    editor.setZoom (0.5, 0.4);
    EXPECT_NEAR (editor.getScaleX(), 0.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (ws.getHorizontalScrollbar().getZoomSlider().getValue(), editor.getScaleX());
    EXPECT_DOUBLE_EQ (rowSlider.getValue(), 0.4);

    rowSlider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (editor.getScaleY(), 0.8) << "the row slider zooms the rows";

    // Zoomed through the view model, then a longer timeline: the time slider shows the
    // share of the timeline shown, not that of the editor's rounded view rectangle.
    auto& timeSlider = ws.getHorizontalScrollbar().getZoomSlider();
    // With a 200 s total, zoomTo 0.014 leaves the slider at 0.014. Doubling the total to 400 s
    // halves the share shown to 0.007, and the editor's scale follows it.
    viewModel.setTotalTimeRange ({ 0.0, 200.0 });
    viewModel.zoomTo (0.014, 10.0);
    EXPECT_NEAR (timeSlider.getValue(), 0.014, 1.0e-12);
    viewModel.setTotalTimeRange ({ 0.0, 400.0 });
    EXPECT_NEAR (timeSlider.getValue(), 0.007, 1.0e-12);
    EXPECT_DOUBLE_EQ (timeSlider.getValue(), editor.getScaleX());
}
