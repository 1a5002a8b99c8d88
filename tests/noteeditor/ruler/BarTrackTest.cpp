#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/ruler/BarTrack.h"
#include "noteeditor/ruler/SongTimelineFixtures.h"
#include "support/gui/SyntheticMouse.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace noteeditortest;
using testsupport::SyntheticMouse;

namespace
{
using Requests = std::vector<juce::String>;

constexpr int shiftLeft = SyntheticMouse::left | SyntheticMouse::shift;
constexpr int panGesture = SyntheticMouse::left | SyntheticMouse::ctrl | SyntheticMouse::shift;

/** A ruler 800 × 30 showing [0, 8] s (100 pixels per second) of a 120 bpm song with a
    quarter-note grid (50 pixels), bound to a host that takes transport requests. */
struct BarTrackTest : public ::testing::Test, public SteadySongTimeline
{
    BarTrackTest() : SteadySongTimeline (8.0)
    {
        ruler.setBounds (0, 0, 800, 30);
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    BarTrack ruler { playHead, viewModel, songModel, true };
    SyntheticMouse mouse { ruler };
};

/** Columns whose pixel in a row differs from the row's most common colour (the background
    gradient), grouped: one entry per run of neighbouring columns, its first column. */
std::vector<int> markedColumns (const juce::Image& image, int row)
{
    std::map<juce::uint32, int> counts;

    for (int x = 0; x < image.getWidth(); ++x)
        ++counts[image.getPixelAt (x, row).getARGB()];

    const auto background = std::max_element (counts.begin(), counts.end(),
                                               [] (auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<int> runs;

    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, row).getARGB() != background && (x == 0 || image.getPixelAt (x - 1, row).getARGB() == background))
            runs.push_back (x);

    return runs;
}
} // namespace

TEST_F (BarTrackTest, LayoutSplitsTheRulerIntoLoopStripAndMarkers)
{
    EXPECT_EQ (ruler.getLoopStripHeight(), 15);
    // Half-open: the strip's last row, 14, is not in it.
    EXPECT_EQ (ruler.getLoopStripRows(), juce::Range<int> (0, 14));
    EXPECT_EQ (ruler.getLoopMarkers().getBounds(), juce::Rectangle<int> (0, 2, 800, 16));
    EXPECT_EQ (ruler.playheadMarker.getBounds(), juce::Rectangle<int> (-1, 17, 16, 16));
    EXPECT_TRUE (ruler.getWantsKeyboardFocus());

    ruler.setSize (800, 2);
    EXPECT_EQ (ruler.getLoopStripHeight(), 0);
    EXPECT_EQ (ruler.getLoopMarkers().getHeight(), 0);
}

TEST_F (BarTrackTest, BarLinesAndBeatTicksFollowBothSongModelsThroughTempoAndMeterChanges)
{
    ChangingSong song;

    for (auto& model : song.bothModels())
    {
        const auto fromHost = model->getMusicalContext() != nullptr;
        SCOPED_TRACE (fromHost ? "host" : "captured");
        // 50 pixels per second, shifted half a pixel so each line covers exactly one column.
        BarTrack songRuler { playHead, viewModel, *model, true };
        songRuler.setBounds (0, 0, 800, 30);
        viewModel.setVisibleTimeRange ({ 0.01, 16.01 });
        songRuler.playheadMarker.setVisible (false);
        const auto image = paintToImage (songRuler);
        writeSnapshot (image, juce::String ("bar-ruler-meter-changes-") + (fromHost ? "host" : "captured"));

        // A line at time t covers [50 t - 1, 50 t]: one column, or the two it straddles.
        const auto columnOf = [] (double t) { return (int) std::floor (50.0 * t - 1.0 + 1.0e-6); };
        const std::vector<double> barTimes { 2.0, 4.0, 6.0, 8.0, 11.0, 14.0 };
        // Quarters in 4/4 at 120 bpm, quarters in 3/4 at 90 bpm, eighths in 6/8 at 60 bpm.
        const std::vector<double> beatTimes { 0.5, 1.0, 1.5, 2.5, 3.0, 3.5, 4.0 + 2.0 / 3.0, 4.0 + 4.0 / 3.0,
                                              6.0 + 2.0 / 3.0, 6.0 + 4.0 / 3.0, 8.5, 9.0, 9.5, 10.0, 10.5,
                                              11.5, 12.0, 12.5, 13.0, 13.5, 14.5, 15.0, 15.5, 16.0 };
        std::vector<int> expected;

        for (auto t : barTimes)
            expected.push_back (columnOf (t));

        for (auto t : beatTimes)
            expected.push_back (columnOf (t));

        std::sort (expected.begin(), expected.end());
        // Near the bottom, below the numbers, every bar line and beat tick.
        EXPECT_EQ (markedColumns (image, 28), expected);

        // Bar lines reach up to row 17, ticks only to row 24.
        const auto background = [&] (int x, int y) { return image.getPixelAt (x, y) == image.getPixelAt (columnOf (1.25), y); };

        for (auto t : barTimes)
        {
            EXPECT_FALSE (background (columnOf (t), 17)) << t;
            EXPECT_TRUE (background (columnOf (t), 16)) << t;
        }

        EXPECT_TRUE (background (columnOf (0.5), 23));
        EXPECT_FALSE (background (columnOf (0.5), 24));
    }
}

TEST_F (BarTrackTest, ADisabledRulerDrawsAtHalfAlphaAndIgnoresTheMouse)
{
    viewModel.setVisibleTimeRange ({ 0.005, 8.005 });
    const auto enabled = paintToImage (ruler);
    writeSnapshot (enabled, "bar-ruler");
    ruler.setEnabled (false);
    const auto disabled = paintToImage (ruler);
    writeSnapshot (disabled, "bar-ruler-disabled");

    // The bar line at 2 s (column 199) against the background beside it.
    const auto contrast = [] (const juce::Image& image)
    {
        return image.getPixelAt (199, 20).getBrightness() - image.getPixelAt (190, 20).getBrightness();
    };
    EXPECT_GT (contrast (enabled), 0.3f);
    EXPECT_LT (contrast (disabled), contrast (enabled) * 0.75f);
    EXPECT_GT (contrast (disabled), 0.05f);

    mouse.press ({ 230, 25 });
    mouse.release ({ 230, 25 });
    EXPECT_TRUE (takeRequests().empty());
}

TEST_F (BarTrackTest, ClicksAndDragsAskTheHostToMoveThePlayPosition)
{
    struct Case
    {
        const char* name;
        bool playing;
        int mods;
        Requests expected;
    };

    const Case cases[] {
        { "stopped: snapped to the grid", false, SyntheticMouse::left, { "position 2.5" } },
        { "shift: exact", false, shiftLeft, { "position 2.3" } },
        { "playing: exact", true, SyntheticMouse::left, { "position 2.3" } },
        { "right click: nothing", false, SyntheticMouse::right, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        hostPlays (c.playing);
        mouse.press ({ 230, 25 }, c.mods);
        mouse.release ({ 230, 25 });
        EXPECT_EQ (takeRequests(), c.expected);
    }

    // A drag scrubs.
    hostPlays (false);
    mouse.press ({ 100, 25 }, shiftLeft);
    mouse.dragTo ({ 150, 25 }, SyntheticMouse::shift);
    mouse.dragTo ({ 175, 25 }, SyntheticMouse::shift);
    mouse.release ({ 175, 25 });
    EXPECT_EQ (takeRequests(), (Requests { "position 1", "position 1.5", "position 1.75" }));

    // Ctrl+shift+left pans instead.
    mouse.press ({ 400, 25 }, panGesture);
    mouse.dragTo ({ 300, 25 });
    mouse.release ({ 300, 25 });
    EXPECT_TRUE (takeRequests().empty());
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (1.0, 9.0));
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
}

TEST_F (BarTrackTest, AStripDragBecomesTheHostsLoop)
{
    // Pressed at 1 s, dragged to 4 s: snapped to quarters, then the loop and looping on.
    mouse.press ({ 100, 5 });
    mouse.dragTo ({ 240, 5 });
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float> (1.0f, 2.5f)) << "shown live as the time selection";
    mouse.dragTo ({ 395, 5 });
    mouse.release ({ 395, 5 });
    EXPECT_EQ (takeRequests(), (Requests { "cycle 1", "range 1 3", "cycle 1" }));
    EXPECT_EQ (playHead.getLoopRange(), (PlayHeadState::LoopRange { 1.0f, 4.0f }));
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float>());
    EXPECT_FALSE (ruler.isSelecting());

    // Crossing the press point turns the span around: the end under the pointer moves.
    mouse.press ({ 300, 5 });
    mouse.dragTo ({ 400, 5 }, SyntheticMouse::shift);
    mouse.dragTo ({ 200, 5 }, SyntheticMouse::shift);
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float> (2.0f, 4.0f));
    mouse.release ({ 200, 5 });
    takeRequests();
}

TEST_F (BarTrackTest, StripDragsThatMakeNoLoop)
{
    // Narrower than 30 pixels: no loop, but the selection is cleared.
    mouse.press ({ 100, 5 });
    mouse.dragTo ({ 125, 5 }, SyntheticMouse::shift);
    mouse.release ({ 125, 5 });
    EXPECT_TRUE (takeRequests().empty());
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float>());

    // Escape clears the selection at once; the release then changes nothing.
    mouse.press ({ 100, 5 });
    mouse.dragTo ({ 400, 5 });
    EXPECT_FALSE (ruler.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape travels on";
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float>());
    mouse.dragTo ({ 500, 5 });
    mouse.release ({ 500, 5 });
    EXPECT_TRUE (takeRequests().empty());
    EXPECT_EQ (viewModel.getTimeSelection(), juce::Range<float>());

    // The strip's boundary row, and rulers without loop editing, move the play position instead.
    mouse.press ({ 100, 14 });
    mouse.release ({ 100, 14 });
    EXPECT_EQ (takeRequests(), (Requests { "position 1" }));

    ruler.loopDragEnabled = false;
    mouse.press ({ 200, 5 });
    mouse.release ({ 400, 5 });
    EXPECT_EQ (takeRequests(), (Requests { "position 2" }));

    BarTrack plain { playHead, viewModel, songModel, false };
    plain.setBounds (0, 0, 800, 30);
    SyntheticMouse plainMouse (plain);
    plainMouse.press ({ 300, 5 });
    plainMouse.release ({ 300, 5 });
    EXPECT_EQ (takeRequests(), (Requests { "position 3" }));
}

TEST_F (BarTrackTest, WithoutAHostTheStripStoresTheRangeButSwitchesNoLooping)
{
    LoopSwitchCounter listener;

    PlayHeadState alone;
    alone.addListener (&listener);
    {
        BarTrack aloneRuler { alone, viewModel, songModel, true };
        aloneRuler.setBounds (0, 0, 800, 30);
        SyntheticMouse aloneMouse (aloneRuler);
        aloneMouse.drag ({ 100, 5 }, { { 400, 5 } });
        EXPECT_EQ (alone.getLoopRange(), (PlayHeadState::LoopRange { 1.0f, 4.0f }));
        EXPECT_EQ (listener.calls, 0);
        EXPECT_FALSE (aloneRuler.getLoopMarkers().isVisible());
    }
    alone.removeListener (&listener);
}

TEST_F (BarTrackTest, LoopMarkersShowExactlyWhileTheHostLoops)
{
    EXPECT_FALSE (ruler.getLoopMarkers().isVisible());
    hostLoops (true, 2.0, 6.0);
    EXPECT_TRUE (ruler.getLoopMarkers().isVisible());
    // 120 bpm: quarters 2 to 6 are 1 to 3 s.
    EXPECT_FLOAT_EQ (ruler.getLoopMarkers().getStartMarker().getBoundsInParent().toFloat().getCentreX(), 100.5f);

    viewModel.setVisibleTimeRange ({ 0.005, 8.005 });
    ruler.playheadMarker.setPlayheadTime (2.0);
    writeSnapshot (paintToImage (ruler), "bar-ruler-looping");

    hostLoops (false);
    EXPECT_FALSE (ruler.getLoopMarkers().isVisible());
}

TEST_F (BarTrackTest, ThePlayheadMarkerSitsOnThePlayPositionAndScrubs)
{
    ruler.playheadMarker.setPlayheadTime (2.0);
    // 16 wide, centred 2 pixels right of the time.
    EXPECT_FLOAT_EQ (ruler.playheadMarker.getBoundsInParent().toFloat().getCentreX(), 201.0f);
    EXPECT_TRUE (ruler.playheadMarker.getShape().contains (8.0f, 14.0f)) << "the point at the bottom centre";
    EXPECT_FALSE (ruler.playheadMarker.getShape().contains (1.5f, 14.0f));

    // Dragged: the time under the pointer plus half the marker, snapped unless shift is held.
    SyntheticMouse markerMouse (ruler.playheadMarker);
    markerMouse.press ({ 8, 5 });
    markerMouse.dragTo ({ 8, 5 }, SyntheticMouse::shift);
    markerMouse.dragTo ({ 8, 5 }, 0);
    EXPECT_EQ (takeRequests(), (Requests { "position 2.09", "position 2" }));

    // Outside an ARA host the ruler asks nothing of anyone.
    PlayHeadState alone;
    BarTrack aloneRuler { alone, viewModel, songModel, true };
    aloneRuler.setBounds (0, 0, 800, 30);
    SyntheticMouse aloneMouse (aloneRuler);
    aloneMouse.drag ({ 300, 25 }, { { 500, 25 } });
    EXPECT_EQ (alone.getPlayPosition(), 0.0);
}

TEST_F (BarTrackTest, HoverWheelAndEmptyViews)
{
    mouse.move ({ 100, 13 });
    EXPECT_TRUE (ruler.getMouseCursor() != juce::MouseCursor::NormalCursor) << "the loop cursor";
    mouse.move ({ 100, 14 });
    EXPECT_TRUE (ruler.getMouseCursor() == juce::MouseCursor::NormalCursor);
    mouse.move ({ 100, 5 }, SyntheticMouse::ctrl | SyntheticMouse::shift);
    EXPECT_TRUE (ruler.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);

    struct WheelTarget : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { wheelX = e.x; }
        int wheelX = -1;
    } target;

    target.setBounds (50, 40, 800, 200);
    ruler.wheelTarget = &target;
    ruler.mouseWheelMove (mouse.makeEvent ({ 300, 10 }, {}), juce::MouseWheelDetails {});
    EXPECT_EQ (target.wheelX, 250) << "in the target's coordinates";

    // A view with no length draws only the background and makes no loop. Bar 1 lies on
    // its start, so a ruler that divided by the length anyway would reach the integer
    // casts with NaN (the sanitizer tree stops there).
    ViewModel unset { &playHead };
    BarTrack emptyRuler { playHead, unset, songModel, true };
    emptyRuler.setBounds (0, 0, 800, 30);
    emptyRuler.playheadMarker.setVisible (false);
    const auto image = paintToImage (emptyRuler);
    EXPECT_TRUE (markedColumns (image, 28).empty()) << "no bar line";
    EXPECT_TRUE (markedColumns (image, 20).empty()) << "no bar number";
    SyntheticMouse emptyMouse (emptyRuler);
    emptyMouse.drag ({ 100, 5 }, { { 400, 5 } });
    EXPECT_EQ (playHead.getLoopRange(), PlayHeadState::LoopRange {});
    takeRequests();
}
