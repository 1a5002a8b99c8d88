#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/markers/LoopPointsMarker.h"
#include "noteeditor/ruler/SongTimelineFixtures.h"
#include "support/gui/SyntheticMouse.h"

using namespace noteeditortest;
using testsupport::SyntheticMouse;

namespace
{
constexpr juce::uint32 loopColour = 0xffffd700;

/** Loop markers 800 pixels wide showing [0, 10] s (80 pixels per second) over a 120 bpm
    song with a quarter-note grid (40 pixels), bound to a host that loops. */
struct LoopPointsMarkerTest : public ::testing::Test, public SteadySongTimeline
{
    LoopPointsMarkerTest() : SteadySongTimeline (10.0)
    {
        markers.setBounds (0, 0, 800, 20);
        markers.setVisible (true);
        playHead.setLoopRange (2.0f, 4.0f);
        takeRequests();
    }

    /** Drags a marker from one point to another, both in the container's coordinates. */
    void dragMarker (BaseMarker& marker, juce::Point<int> from, juce::Point<int> to, int modifierFlags = SyntheticMouse::left)
    {
        // Each event in the marker's coordinates of its moment: the marker follows the loop.
        SyntheticMouse mouse (marker);
        const auto local = [&] (juce::Point<int> p) { return marker.getLocalPoint (&markers, p.toFloat()); };
        mouse.press (local (from), modifierFlags);
        mouse.dragTo (local ((from + to) / 2));
        mouse.dragTo (local (to));
        mouse.release (local (to));
    }

    /** A left double-click on a marker. */
    static void doubleClick (BaseMarker& marker)
    {
        SyntheticMouse mouse (marker);
        marker.mouseDoubleClick (mouse.makeEvent (marker.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys (SyntheticMouse::left)));
    }

    std::pair<float, float> loop() const { return { playHead.getLoopRange().start, playHead.getLoopRange().end }; }

    float handleCentre (LoopPointMarker& handle) const
    {
        return handle.getBoundsInParent().toFloat().getCentreX();
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    LoopPointsMarker markers { playHead, viewModel, songModel, juce::Colour (loopColour) };
};
} // namespace

TEST_F (LoopPointsMarkerTest, HandlesAreCentredOnTheLoopsEndsWithTheBarBetween)
{
    // Handles 13 wide, moved by their transform so their centre lies half a pixel right of the time.
    EXPECT_FLOAT_EQ (handleCentre (markers.getStartMarker()), 160.5f);
    EXPECT_FLOAT_EQ (handleCentre (markers.getEndMarker()), 320.5f);
    EXPECT_EQ (markers.getCentreMarker().getBounds(), juce::Rectangle<int> (160, 0, 160, 20));
    EXPECT_EQ (markers.getStartMarker().getHeight(), 20);
    // The bar is 6 pixels shorter than the handles' straight sides, one pixel from the top.
    EXPECT_EQ (markers.getCentreMarker().getBarBounds(), juce::Rectangle<float> (0.0f, 1.0f, 160.0f, 12.0f));

    // Panning the view moves them.
    viewModel.setVisibleTimeRange ({ 1.0, 11.0 });
    EXPECT_FLOAT_EQ (handleCentre (markers.getStartMarker()), 80.5f);

    // A loop of no length: both handles at one place, a bar of width 0 that paints nothing.
    playHead.setLoopRange (3.0f, 3.0f);
    EXPECT_FLOAT_EQ (handleCentre (markers.getStartMarker()), handleCentre (markers.getEndMarker()));
    EXPECT_EQ (markers.getCentreMarker().getWidth(), 0);
}

TEST_F (LoopPointsMarkerTest, AViewWithoutLengthPutsEverythingAtTheLeftEdge)
{
    ViewModel unset { &playHead };
    LoopPointsMarker unsetMarkers { playHead, unset, songModel, juce::Colour (loopColour) };
    unsetMarkers.setBounds (0, 0, 800, 20);
    EXPECT_FLOAT_EQ (handleCentre (unsetMarkers.getEndMarker()), 0.5f);
    EXPECT_EQ (unsetMarkers.getCentreMarker().getWidth(), 0);
    EXPECT_EQ (unsetMarkers.timeAtX (100.0), 0.0);
}

TEST_F (LoopPointsMarkerTest, HandlesSnapUnlessShiftIsHeldAndNeverPassEachOther)
{
    struct Case
    {
        const char* name;
        bool startHandle;
        int toX;
        int mods;
        std::pair<float, float> expected;
    };

    const int left = SyntheticMouse::left;
    const int shiftLeft = SyntheticMouse::left | SyntheticMouse::shift;
    const Case cases[] {
        { "start snapped to the grid", true, 205, left, { 2.5f, 4.0f } },
        { "start with shift follows the pointer", true, 205, shiftLeft, { 2.5625f, 4.0f } },
        { "start stops at the end's pixel", true, 500, shiftLeft, { 4.0f, 4.0f } },
        { "start never goes below 0", true, -50, shiftLeft, { 0.0f, 4.0f } },
        { "end snapped", false, 395, left, { 2.0f, 5.0f } },
        { "end stops at the start's pixel", false, 20, shiftLeft, { 2.0f, 2.0f } },
        { "a right-button drag changes nothing", true, 205, SyntheticMouse::right, { 2.0f, 4.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playHead.setLoopRange (2.0f, 4.0f);
        auto& handle = c.startHandle ? markers.getStartMarker() : markers.getEndMarker();
        dragMarker (handle, { c.startHandle ? 160 : 320, 5 }, { c.toX, 5 }, c.mods);
        EXPECT_EQ (loop(), c.expected);
    }

    // Without a grid the handles follow the pointer exactly.
    songModel.setSnapGrid ("None", std::nullopt, false);
    playHead.setLoopRange (2.0f, 4.0f);
    dragMarker (markers.getStartMarker(), { 160, 5 }, { 205, 5 });
    EXPECT_EQ (loop(), std::make_pair (2.5625f, 4.0f));
    // The handle followed through the host's answer.
    EXPECT_FLOAT_EQ (handleCentre (markers.getStartMarker()), 205.5f);
}

TEST_F (LoopPointsMarkerTest, TheBarMovesTheWholeLoopAndStopsAtTheSongStart)
{
    // Never snapped: 45 pixels are 0.5625 s.
    dragMarker (markers.getCentreMarker(), { 200, 5 }, { 245, 5 });
    EXPECT_EQ (loop(), std::make_pair (2.5625f, 4.5625f));

    // Dragged far left, the loop stops at 0 and keeps its length.
    dragMarker (markers.getCentreMarker(), { 240, 5 }, { 0, 5 });
    EXPECT_EQ (loop(), std::make_pair (0.0f, 2.0f));
    EXPECT_EQ (takeRequests().back(), "range 0 2");
}

TEST_F (LoopPointsMarkerTest, DoubleClickSwitchesLoopingOnlyWithAHostToLoop)
{
    doubleClick (markers.getCentreMarker());
    EXPECT_EQ (takeRequests(), (std::vector<juce::String> { "cycle 1" }));

    hostLoops (true, 4.0, 8.0);
    doubleClick (markers.getEndMarker());
    EXPECT_EQ (takeRequests(), (std::vector<juce::String> { "cycle 0" }));

    // With no host, a switched flag would show a loop that does not exist.
    LoopSwitchCounter listener;

    PlayHeadState alone;
    alone.addListener (&listener);
    LoopPointsMarker aloneMarkers { alone, viewModel, songModel, juce::Colour (loopColour) };
    aloneMarkers.setBounds (0, 0, 800, 20);
    doubleClick (aloneMarkers.getStartMarker());
    EXPECT_EQ (listener.calls, 0);
    alone.removeListener (&listener);
}

TEST_F (LoopPointsMarkerTest, MarkersCatchTheMouseOnlyInsideTheirShapes)
{
    auto& handle = markers.getStartMarker();
    EXPECT_TRUE (handle.hitTest (6, 10));
    EXPECT_TRUE (handle.hitTest (6, 18)) << "the tip";
    EXPECT_FALSE (handle.hitTest (1, 18)) << "beside the tip";
    EXPECT_FALSE (markers.hitTest (500, 10)) << "the container itself lets clicks through";

    auto& bar = markers.getCentreMarker();
    EXPECT_TRUE (bar.hitTest (80, 5));
    EXPECT_FALSE (bar.hitTest (80, 15)) << "below the bar";
}

TEST_F (LoopPointsMarkerTest, PaintsFlagsWithBlackOutlinesAndTheBar)
{
    juce::Component background;
    background.setSize (800, 20);
    background.addAndMakeVisible (markers);
    juce::Image image (juce::Image::ARGB, 800, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff263238));
        background.paintEntireComponent (g, true);
    }
    writeSnapshot (image, "loop-markers");

    EXPECT_EQ (image.getPixelAt (160, 5), juce::Colour (loopColour)) << "inside the start handle";
    EXPECT_EQ (image.getPixelAt (240, 5), juce::Colour (loopColour)) << "the bar";
    EXPECT_EQ (image.getPixelAt (240, 16), juce::Colour (0xff263238)) << "below the bar";
    // The handle's left edge is half black outline, half loop colour.
    EXPECT_GT (image.getPixelAt (154, 10).getRed(), 0x40);
    EXPECT_LT (image.getPixelAt (154, 10).getRed(), 0xc0);
}
