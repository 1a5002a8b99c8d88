/*
 * Tests the non-ARA workspace: its header column, the track strip under the ruler, the note
 * editor, the overlay and the capture cover. They are built on a document state that holds tracks,
 * clip results and settings. A track gets a row and clip painters only once it is edited, and
 * these come from the document's clip list; later clips and pitch-model layer notices must not
 * duplicate them. The transport reaches the workspace through the play-head state and the message
 * loop, and tests call the timer callback directly to move the playheads. The fixture owns the
 * state and a temporary capture folder and builds the workspace on demand, so a test can fill the
 * document first.
 */
#include "ui/workspaces/WorkspaceComponentNonAra.h"

#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/thumbnails/ClipThumbnailCache.h"
#include "support/MessageLoop.h"
#include "support/plugin/NonAraFixtures.h"

#include <limits>

using namespace noteeditortest;
using Rect = juce::Rectangle<int>;

namespace
{
/** The non-ARA workspace, 1000 × 600, on a document whose clips live in a fresh capture
    folder. */
struct WorkspaceComponentNonAraTest : public ::testing::Test
{
    WorkspaceComponentNonAraTest()
    {
        // The folder is created up front, because getNonexistentChildFile only picks a free name.
        captureFolder.createDirectory();
        state->getSettings().setCaptureFolder (captureFolder);
    }

    ~WorkspaceComponentNonAraTest() override
    {
        // The workspace was built from parts of the state, so it is destroyed first; the folder
        // goes last.
        workspace.reset();
        state.reset();
        captureFolder.deleteRecursively();
    }

    WorkspaceComponentNonAra& makeWorkspace()
    {
        // The workspace is built only on request, so a test can add tracks and clips before it
        // exists, as a reopened project would.
        workspace = std::make_unique<WorkspaceComponentNonAra> (playHead, viewModel, state->getPitchModel(), *state->getSongModel(),
                                                                state->getSettings(), state->getClipThumbnailCache(), *state,
                                                                commandManager, undoManager, state->getKeyboardState());
        workspace->setSize (1000, 600);
        return *workspace;
    }

    /** A clip of the track whose analysis is stored already, so none runs. */
    void addClip (const juce::String& track, const juce::String& name, double start, double length)
    {
        state->storeClipResults (name, track, testnonara::clipResults (start, length, { testnotes::noteAt (0.2f, 0.6f, 60) }));
        state->addClip (track, name, start, length);
    }

    /** The clips of the track's row as "name start-end", in row order. */
    std::vector<juce::String> clipsOf (const juce::String& track) const
    {
        std::vector<juce::String> clips;

        // A track without a row yields an empty list instead of failing.
        if (auto* row = workspace->findTrackView (track))
            for (int i = 0; i < row->getNumClipViews(); ++i)
            {
                const auto& clip = row->getClipView (i);
                // juce::String prints a whole double without decimals, so a clip from 1 to 3 reads
                // "a.wav 1-3" and one from 0.5 to 1.5 reads "a.wav 0.5-1.5".
                clips.push_back (clip.getSourceKey() + " " + juce::String (clip.getStart()) + "-" + juce::String (clip.getEnd()));
            }

        return clips;
    }

    void hostPlays (bool playing)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (playing);
        playHead.update (info, false);
        // Waits until the state reports the new transport, then 20 ms more so the listeners
        // reacting to it have run.
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return playHead.isPlaying() == playing; }));
        support::pumpMessagesFor (20);
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    // Takes a free name in the temp directory, so separate runs never share a folder.
    juce::File captureFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("workspace-captures", {});
    std::unique_ptr<NonAraGlobalState> state = NonAraGlobalState::create();
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    std::unique_ptr<WorkspaceComponentNonAra> workspace;
};

using Clips = std::vector<juce::String>;
} // namespace

TEST_F (WorkspaceComponentNonAraTest, BeforeAnyTrackTheStripAsksForACapture)
{
    auto& ws = makeWorkspace();
    auto& strip = ws.getWaveformsView();
    EXPECT_EQ (strip.getNumChildComponents(), 0);
    // The strip sits right of the 120-column header and under the 35-row ruler, 80 rows tall. With
    // no track, the view shows the first 4 s.
    EXPECT_EQ (strip.getBounds(), Rect (120, 35, 868, 80));
    EXPECT_EQ (strip.getEmptyText(), "Press Capture button and DAW play to start capturing audio for analysis");
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (0.0, 4.0));

    const auto image = paintToImage (strip);
    int white = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            white += image.getPixelAt (x, y) == juce::Colours::white ? 1 : 0;

    // This corner pixel, away from the centred hint, shows the strip's background.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff555555));
    EXPECT_GT (white, 100) << "the hint is drawn";
    writeSnapshot (image, "workspace-nonara-empty-strip");
}

TEST_F (WorkspaceComponentNonAraTest, ClipsAreShownInTheEditedTracksRowOnceEach)
{
    auto& ws = makeWorkspace();
    state->addTrack ("Track");
    state->addTrack ("Other");

    // The first clip makes the track's row, but nothing is edited yet.
    addClip ("Track", "a.wav", 1.0, 2.0);
    ASSERT_NE (ws.findTrackView ("Track"), nullptr);
    EXPECT_EQ (clipsOf ("Track"), Clips {});
    ASSERT_NE (ws.findTrackHeader ("Track"), nullptr);
    EXPECT_EQ (ws.findTrackHeader ("Track")->getNameLabel().getText(), "Track");
    // The header sits at the left, level with the strip, while the row fills the strip from the
    // strip's own origin.
    EXPECT_EQ (ws.findTrackHeader ("Track")->getBounds(), Rect (0, 35, 120, 80));
    EXPECT_EQ (ws.findTrackView ("Track")->getBounds(), Rect (0, 0, 868, 80));

    // Editing the track announces its clips from the document's clip list.
    ws.setEditingTrack ("Track", {});
    EXPECT_EQ (ws.getNoteEditor()->getEditingTrack(), "Track");
    EXPECT_EQ (ws.getNoteEditorHeader().getEditingTrack(), "Track");
    EXPECT_EQ (clipsOf ("Track"), (Clips { "a.wav 1-3" }));

    // Announced again, or told again by the pitch model: still one painter per clip.
    ws.setEditingTrack ("Track", {});
    // layerAdded is given a start and an end (1 and 3), where addClip takes a start and a length.
    ws.layerAdded ("Track", "a.wav", 1.0, 3.0);
    EXPECT_EQ (clipsOf ("Track"), (Clips { "a.wav 1-3" }));

    addClip ("Track", "b.wav", 4.0, 2.0);
    EXPECT_EQ (clipsOf ("Track"), (Clips { "a.wav 1-3", "b.wav 4-6" }));
    // Pumped because the timeline grows asynchronously: the last clip ends at 6, so the timeline's
    // end becomes 7.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return viewModel.getTotalTimeRange().getEnd() == 7.0; }))
        << "the timeline reaches a second past the last clip";

    // Another track's clip does not land in this row, and no row is made for it.
    addClip ("Other", "c.wav", 0.0, 1.0);
    EXPECT_EQ (clipsOf ("Track"), (Clips { "a.wav 1-3", "b.wav 4-6" }));
    EXPECT_EQ (ws.findTrackView ("Other"), nullptr);
    // The strip still has a single child, the edited track's row.
    EXPECT_EQ (ws.getWaveformsView().getNumChildComponents(), 1);
}

TEST_F (WorkspaceComponentNonAraTest, AReopenedWorkspaceShowsTheDocumentsClips)
{
    state->addTrack ("Track");
    addClip ("Track", "a.wav", 0.5, 1.0);
    addClip ("Track", "b.wav", 3.0, 2.0);

    auto& ws = makeWorkspace();
    // Clips stored before the workspace existed are not shown until their track is edited.
    EXPECT_EQ (ws.findTrackView ("Track"), nullptr) << "no track until one is edited";

    ws.setEditingTrack ("Track", {});
    EXPECT_EQ (clipsOf ("Track"), (Clips { "a.wav 0.5-1.5", "b.wav 3-5" }));
    EXPECT_EQ (ws.getWaveformsView().getNumChildComponents(), 1);

    // A source key makes that clip's notes the edited ones.
    ws.setEditingTrack ("Track", "b.wav");
    ASSERT_NE (ws.getNoteEditor()->getActiveLayer(), nullptr);
    // The active layer's key is built from the track and the source key.
    EXPECT_EQ (ws.getNoteEditor()->getActiveLayer()->key, "Track|b.wav:midi");
    EXPECT_EQ (clipsOf ("Track").size(), 2u);
}

TEST_F (WorkspaceComponentNonAraTest, TheCaptureCoverMovesThroughItsStates)
{
    auto& ws = makeWorkspace();
    auto& cover = ws.getCaptureOverlay();
    EXPECT_FALSE (cover.isVisible());
    // While hidden, the cover is not a child of anything; showing it adds it on top.
    EXPECT_EQ (cover.getParentComponent(), nullptr);

    struct Step
    {
        const char* what;
        std::function<void()> action;
        bool shown, capturing, hasPlayed, busyBar;
    };

    // The expected flags show the first argument of showCaptureOverlay as "shown" and the second
    // as "capturing". Hiding the cover resets has-played; a host already playing when a capture
    // starts counts as played at once; switching to instructions keeps has-played but drops the
    // bar.
    const Step steps[] {
        { "instructions", [&] { ws.showCaptureOverlay (true, false); }, true, false, false, false },
        { "ready to capture", [&] { ws.showCaptureOverlay (true, true); }, true, true, false, false },
        { "the host starts", [&] { hostPlays (true); }, true, true, true, true },
        { "the host stops", [&] { hostPlays (false); }, true, true, true, true },
        { "the capture stops", [&] { ws.showCaptureOverlay (false, false); }, false, false, false, false },
        { "a new capture before the host plays", [&] { ws.showCaptureOverlay (true, true); }, true, true, false, false },
        { "that capture stops", [&] { ws.showCaptureOverlay (false, false); }, false, false, false, false },
        { "the host plays while hidden", [&] { hostPlays (true); }, false, false, false, false },
        { "a capture starts while it plays", [&] { ws.showCaptureOverlay (true, true); }, true, true, true, true },
        { "instructions while it plays", [&] { ws.showCaptureOverlay (true, false); }, true, false, true, false },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.action();
        EXPECT_EQ (cover.isVisible(), step.shown);
        EXPECT_EQ (cover.getParentComponent() == &ws, step.shown);
        EXPECT_EQ (cover.isCapturing(), step.capturing);
        EXPECT_EQ (cover.getHasPlayed(), step.hasPlayed);
        // The bar counts only while the cover itself is shown.
        EXPECT_EQ (cover.isVisible() && cover.isBusyBarShown(), step.busyBar);

        if (step.shown)
        {
            EXPECT_EQ (cover.getBounds(), ws.getOverlay().getBounds());
            // The last child paints last, so the cover lies over every other part.
            EXPECT_EQ (ws.getChildren().getLast(), &cover) << "over everything";
        }

        if (step.busyBar)
        {
            // The same 200 × 20 bar sits at row 50, placed across the cover's width.
            EXPECT_EQ (cover.getBusyBarBounds(), Rect (334, 50, 200, 20));
        }
    }

    ws.setSize (800, 500);
    // Resizing the workspace lays the cover out again with the overlay.
    EXPECT_EQ (cover.getBounds(), ws.getOverlay().getBounds()) << "follows the layout";
}

TEST_F (WorkspaceComponentNonAraTest, OddHostTimesLeaveThePlayheadsOffScreenAndNonNumbersAreNoPosition)
{
    auto& ws = makeWorkspace();
    const auto& overlay = ws.getOverlay();
    auto& ruler = ws.getBarTrack();
    const auto hostAt = [this] (double seconds)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSeconds (seconds);
        playHead.update (info, false);
    };

    // These are finite times far beyond any timeline, up to the extremes of double.
    for (const auto seconds : { 1.0e12, -1.0e12, 1.0e300, -1.0e300, std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest() })
    {
        hostAt (seconds);
        // Called directly instead of waiting for the timer, so the playheads take the new position
        // at once.
        ws.timerCallback();
        // Painting with these positions must complete; the image itself is not inspected.
        paintToImage (ws);

        // Finite times are kept exactly, even the largest double.
        EXPECT_EQ (playHead.getPlayPosition(), seconds);
        // Both the overlay's marker and the ruler's own marker must lie wholly outside what each
        // of them shows.
        EXPECT_FALSE (overlay.getLocalBounds().intersects (overlay.getPlayheadMarker().getBounds())) << seconds;
        EXPECT_FALSE (ruler.getLocalBounds().intersects (ruler.playheadMarker.getBoundsInParent())) << seconds;
    }

    // Sets a finite position for the non-numbers below to leave in place.
    hostAt (2.0);

    for (const auto seconds : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity() })
    {
        hostAt (seconds);
        ws.timerCallback();
        // NaN and the infinities are not taken as positions, so the last finite time, 2 s, stays.
        EXPECT_EQ (playHead.getPlayPosition(), 2.0) << seconds;
    }
}
