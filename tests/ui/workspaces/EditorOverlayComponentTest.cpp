/*
 * Tests the overlay drawn over the note editor: time-selection shading, the loop's outside shade
 * and end lines, and the playhead marker. Each is placed by mapping seconds through the view
 * model's visible range onto the overlay's width. The fixture is itself the host transport, so the
 * ruler, view model and overlay all read the play-head state it feeds. Expected columns follow
 * from 400 pixels over 10 visible seconds, 40 per second, and colours are compared with a small
 * tolerance because the shading is blended.
 */
#include "ui/workspaces/EditorOverlayComponent.h"

#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/ruler/BarTrack.h"
#include "noteeditor/ruler/SongTimelineFixtures.h"

#include <limits>

using namespace noteeditortest;

namespace
{
/** An overlay 400 × 200 beside a ruler of the same width, over a 100-second timeline
    showing [0, 10] s (40 pixels per second); the host loops through a 120 bpm context. */
struct EditorOverlayComponentTest : public ::testing::Test,
                                    public HostTransport
{
    EditorOverlayComponentTest()
    {
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
        ruler.setSize (400, 35);
        overlay.setSize (400, 200);
    }

    juce::Colour colour (int id) const { return lookAndFeel->findColour (id); }

    static bool near (juce::Colour actual, juce::Colour expected)
    {
        // Each channel may differ by up to 3, so blending and rounding in the painter do not break
        // the comparison.
        const auto close = [] (int a, int b) { return std::abs (a - b) <= 3; };
        return close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
               && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue());
    }

    // A fully transparent pixel means the overlay drew nothing there.
    static bool clear (juce::Colour pixel) { return pixel.getAlpha() == 0; }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    ViewModel viewModel { &playHead };
    SongModelNonAra songModel;
    BarTrack ruler { playHead, viewModel, songModel, true };
    // Declared last, so the ruler and models it is given are already built.
    EditorOverlayComponent overlay { playHead, viewModel, songModel, ruler };
};
} // namespace

TEST_F (EditorOverlayComponentTest, TheTimeSelectionIsShadedAcrossTheWholeHeight)
{
    // The selection is painted in the look-and-feel colour at alpha 0x80.
    const auto selection = colour (ZernoLookAndFeel::timeSelectionColourId).withAlpha ((juce::uint8) 0x80);

    struct Case
    {
        const char* what;
        juce::Range<float> selection;
        juce::Range<double> visible;
        int left, right; // the shaded columns [left, right); none when equal
    };

    // A column is (seconds − view start) × 40: 2 s and 4 s give 80 and 160, and panned by 1 s they
    // give 40 and 120. 2.01 s and 3.99 s give 80.4 and 159.6, which land on 80 and 160.
    // juce::Range keeps its end no lower than its start, so (6, 2) is already empty.
    const Case cases[] {
        { "seconds 2 to 4", { 2.0f, 4.0f }, { 0.0, 10.0 }, 80, 160 },
        { "panned by a second", { 2.0f, 4.0f }, { 1.0, 11.0 }, 40, 120 },
        { "rounded to whole pixels", { 2.01f, 3.99f }, { 0.0, 10.0 }, 80, 160 },
        { "end before start", juce::Range<float> (6.0f, 2.0f), { 0.0, 10.0 }, 0, 0 },
        { "empty", { 3.0f, 3.0f }, { 0.0, 10.0 }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        viewModel.setVisibleTimeRange (c.visible);
        viewModel.setTimeSelection (c.selection);
        // The overlay reports the selection exactly as set, even when nothing is shaded.
        EXPECT_EQ (overlay.getTimeSelection(), c.selection);
        const auto image = paintToImage (overlay);

        for (int x = 0; x < 400; ++x)
        {
            const auto inside = x >= c.left && x < c.right;
            // Every column of row 10 is checked both ways: shaded exactly inside [left, right) and
            // fully clear outside it.
            ASSERT_EQ (near (image.getPixelAt (x, 10), selection), inside) << "x " << x;
            ASSERT_EQ (clear (image.getPixelAt (x, 10)), ! inside) << "x " << x;
        }

        if (c.left != c.right)
        {
            // Two rows stay clear at the top and at the bottom: the shading runs from row 2
            // through row 197 of 200.
            EXPECT_TRUE (clear (image.getPixelAt (c.left, 1)));
            EXPECT_TRUE (near (image.getPixelAt (c.left, 2), selection));
            EXPECT_TRUE (near (image.getPixelAt (c.left, 197), selection));
            EXPECT_TRUE (clear (image.getPixelAt (c.left, 198)));
        }
    }
}

TEST_F (EditorOverlayComponentTest, TheLoopShadesWhatLiesOutsideItAndMarksItsEnds)
{
    const auto shade = colour (ZernoLookAndFeel::outsideLoopShadeColourId);
    const auto line = colour (ZernoLookAndFeel::loopMarkerColourId);
    const auto withoutLoop = paintToImage (overlay);

    // At the fixture's 120 bpm a beat lasts half a second, so the loop covers columns 80 to 240 in
    // the first view.
    hostLoops (true, 4.0, 12.0); // 2 s to 6 s
    ASSERT_TRUE (playHead.isLooping());
    ASSERT_EQ (playHead.getLoopRange(), (PlayHeadState::LoopRange { 2.0f, 6.0f }));

    struct Case
    {
        const char* what;
        juce::Range<double> visible;
        std::vector<int> shaded, open, lines;
    };

    // In the 4–14 s view the loop's start falls at (2 − 4) × 40 = −80, off screen, so only the end
    // line at 80 remains and everything right of it is shaded.
    const Case cases[] {
        { "both ends in view", { 0.0, 10.0 }, { 10, 70, 250, 390 }, { 90, 150, 230 }, { 80, 240 } },
        { "start scrolled away", { 4.0, 14.0 }, { 90, 390 }, { 10, 70 }, { 80 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        viewModel.setVisibleTimeRange (c.visible);
        const auto image = paintToImage (overlay);

        for (const auto x : c.shaded)
        {
            // The bare overlay must be clear at each sampled column, so a match cannot come from a
            // bar line drawn anyway.
            EXPECT_TRUE (clear (withoutLoop.getPixelAt (x, 100))) << "no bar line at x " << x;
            EXPECT_TRUE (near (image.getPixelAt (x, 100), shade)) << "x " << x;
            // Row 30 lies in the band beside the ruler, which the shade leaves untouched.
            EXPECT_TRUE (clear (image.getPixelAt (x, 30))) << "the ruler row stays clear at x " << x;
        }

        for (const auto x : c.open)
            EXPECT_TRUE (clear (image.getPixelAt (x, 100))) << "x " << x;

        for (const auto x : c.lines)
        {
            // The end lines run from row 18 to the bottom row, with row 17 above them clear.
            EXPECT_TRUE (near (image.getPixelAt (x, 18), line)) << "x " << x;
            EXPECT_TRUE (near (image.getPixelAt (x, 199), line)) << "x " << x;
            EXPECT_TRUE (clear (image.getPixelAt (x, 17))) << "x " << x;
        }
    }

    writeSnapshot (paintToImage (overlay), "workspace-overlay-loop");

    hostLoops (false, 4.0, 12.0);
    viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
    // With looping off, the pixel matches the one painted before any loop existed.
    EXPECT_EQ (paintToImage (overlay).getPixelAt (10, 100), withoutLoop.getPixelAt (10, 100)) << "no loop, no shade";
}

TEST_F (EditorOverlayComponentTest, ThePlayheadLineStandsAtThePlayPositionUnderTheRuler)
{
    struct Case
    {
        double time;
        juce::Rectangle<int> bounds;
    };

    // At 2.5 s the line is at column 100 and 2 wide; at 9.99 s column 399.6 lands on 399, with one
    // column left; at 12 s it starts at 480 with no width. Only the right edge trims the width:
    // the far-left case keeps 2.
    const Case cases[] {
        { 2.5, { 100, 0, 2, 200 } },
        { 9.99, { 399, 0, 1, 200 } }, // only what is left of the width
        { 12.0, { 480, 0, 0, 200 } },
        { 0.0, { 0, 0, 2, 200 } },
        // A host may report any time: the line stays far off screen.
        { 1.0e300, { 1000000, 0, 0, 200 } },
        { -1.0e300, { -1000000, 0, 2, 200 } },
        { std::numeric_limits<double>::max(), { 1000000, 0, 0, 200 } },
    };

    for (const auto& c : cases)
    {
        overlay.setPlayheadTime (c.time);
        EXPECT_TRUE (overlay.getPlayheadMarker().isVisible());
        EXPECT_EQ (overlay.getPlayheadMarker().getBounds(), c.bounds) << c.time;
    }

    overlay.setPlayheadTime (2.5);
    const auto image = paintToImage (overlay);
    const auto playhead = colour (ZernoLookAndFeel::playheadColourId).withAlpha ((juce::uint8) 0xcc);
    // The line covers columns 100 and 101 from row 34 down to row 199, in the playhead colour at
    // alpha 0xcc.
    EXPECT_TRUE (near (image.getPixelAt (100, 34), playhead));
    EXPECT_TRUE (near (image.getPixelAt (101, 199), playhead));
    EXPECT_TRUE (clear (image.getPixelAt (100, 33))) << "the line starts under the ruler";
    EXPECT_TRUE (clear (image.getPixelAt (102, 100)));

    // A new visible range puts the line at the play-head state's position.
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSeconds (3.0);
    playHead.update (info, true);
    viewModel.setVisibleTimeRange ({ 1.0, 11.0 });
    // (3 − 1) × 40 = 80: changing the visible range moves the marker without setPlayheadTime being
    // called.
    EXPECT_EQ (overlay.getPlayheadMarker().getX(), 80);
}

TEST_F (EditorOverlayComponentTest, AViewWithoutLengthDrawsNothingInTime)
{
    // This view model is given no total or visible range, so no time maps onto any column.
    ViewModel unset { &playHead };
    EditorOverlayComponent empty { playHead, unset, songModel, ruler };
    empty.setSize (400, 200);
    unset.setTimeSelection ({ 1.0f, 2.0f });
    hostLoops (true, 4.0, 12.0);

    empty.setPlayheadTime (3.0);
    // The marker falls back to column 0 at its usual width of 2.
    EXPECT_EQ (empty.getPlayheadMarker().getBounds(), juce::Rectangle<int> (0, 0, 2, 200));

    const auto image = paintToImage (empty);

    // Sampling starts at column 2 to skip the marker. Every point on the 7 × 13 grid must be
    // clear, so neither the selection nor the loop is drawn.
    for (int x = 2; x < 400; x += 7)
        for (int y = 0; y < 200; y += 13)
            ASSERT_TRUE (clear (image.getPixelAt (x, y))) << x << ", " << y;
}
