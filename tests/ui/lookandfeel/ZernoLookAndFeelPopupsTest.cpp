/*
 * Tests ZernoLookAndFeel's popup-style drawing: tooltip placement and wrapping, tooltip and menu
 * backgrounds, progress bars, scrollbar thumbs and resizer bars. The fixture's instance is never
 * made the default; each test calls one of its methods directly, mostly inside drawToImage, and
 * compares pixels with scheme colours or with exact ARGB values.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using noteeditortest::drawToImage;
using noteeditortest::writeSnapshot;

class ZernoLookAndFeelPopupsTest : public ::testing::Test
{
protected:
    ZernoLookAndFeel laf;
};

TEST_F (ZernoLookAndFeelPopupsTest, TooltipsOpenAwayFromTheNearestCornerAndKeepTheirLines)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const juce::String tip ("Shows the folder");

    struct Case
    {
        const char* where;
        juce::Point<int> point;
        bool left, above;
    };

    // The parent's centre is (500, 400); each point sits in one quadrant, and the tip opens toward
    // the parent's centre.
    const Case cases[] = {
        { "upper left", { 200, 200 }, false, false },
        { "lower right", { 800, 600 }, true, true },
        { "upper right", { 800, 200 }, true, false },
        { "lower left", { 200, 600 }, false, true },
    };

    for (const auto& c : cases)
    {
        const auto bounds = laf.getTooltipBounds (tip, c.point, parent);
        // To the right the tip starts 24 px after the point; to the left it ends 12 px before it.
        // Vertically the gap is 6 px either way.
        EXPECT_EQ (bounds.getX(), c.left ? c.point.x - bounds.getWidth() - 12 : c.point.x + 24) << c.where;
        EXPECT_EQ (bounds.getY(), c.above ? c.point.y - bounds.getHeight() - 6 : c.point.y + 6) << c.where;
    }

    // Near the parent's edge the tip is moved inside it.
    EXPECT_TRUE (parent.contains (laf.getTooltipBounds (tip, { 990, 5 }, parent)));

    // The same two words on one line and split by a line feed, so the height difference is exactly
    // one line.
    const auto oneLine = laf.getTooltipBounds ("first second", { 10, 10 }, parent).getHeight();
    const auto twoLines = laf.getTooltipBounds ("first\nsecond", { 10, 10 }, parent).getHeight();
    EXPECT_GT (twoLines, oneLine + 10) << "a line feed gives exactly a second line";
    EXPECT_LT (twoLines, oneLine * 2 + 10);

    // Eighty repeats of "word ", too long for one line, to force wrapping.
    const auto longTip = juce::String ("word ").repeatedString ("word ", 80);
    const auto wrapped = laf.getTooltipBounds (longTip, { 10, 10 }, parent);
    // Wrapped text keeps the tip at most 418 px wide.
    EXPECT_LE (wrapped.getWidth(), 400 + 18);
    EXPECT_GT (wrapped.getHeight(), oneLine * 3) << "wrapped into several balanced lines";
}

TEST_F (ZernoLookAndFeelPopupsTest, TooltipsAndMenusDrawOpaqueBackgroundsWithSquareOutlines)
{
    const auto tooltip = drawToImage (120, 30, [this] (juce::Graphics& g) { laf.drawTooltip (g, "Tip", 120, 30); });
    // The corner pixel is the popupOutline colour, so the outline has no rounded corner.
    EXPECT_EQ (tooltip.getPixelAt (0, 0).getARGB(), 0xff7f88ffu) << "square corner in the outline colour";
    // Inside the outline the tooltip background appears at full alpha.
    EXPECT_EQ (tooltip.getPixelAt (4, 4).getARGB(), 0xff141414u) << "the translucent colour made opaque";
    writeSnapshot (tooltip, "laf-tooltip");

    const auto menu = drawToImage (100, 60, [this] (juce::Graphics& g) { laf.drawPopupMenuBackground (g, 100, 60); });
    // The menu's left edge holds the same outline colour and its middle the PopupMenu background.
    EXPECT_EQ (menu.getPixelAt (0, 30).getARGB(), 0xff7f88ffu);
    EXPECT_EQ (menu.getPixelAt (50, 30).getARGB(), laf.findColour (juce::PopupMenu::backgroundColourId).getARGB());
}

TEST_F (ZernoLookAndFeelPopupsTest, ProgressBarsFillTheirPartOrShowStripesWhenIndeterminate)
{
    // The bar's own value is never read; the drawing call receives the progress directly.
    double unused = 0.0;
    juce::ProgressBar bar (unused);
    bar.setSize (200, 20);
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    // At 0.5 the left half of the 200 px bar is foreground and the right half background.
    const auto half = drawToImage (200, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 200, 20, 0.5, {}); });
    EXPECT_EQ (half.getPixelAt (50, 10), foreground);
    EXPECT_EQ (half.getPixelAt (150, 10), background);
    EXPECT_EQ (half.getPixelAt (1, 10), foreground) << "square end, not clipped to the rounded shape";
    writeSnapshot (half, "laf-progress-half");

    // 1.5 and -1.0 are both outside 0 to 1, and both draw stripes with no filled part.
    for (const auto progress : { 1.5, -1.0 })
    {
        const auto stripes = drawToImage (200, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 200, 20, progress, {}); });
        // Stripes are the foreground at 0.85 opacity over the background.
        const auto stripe = background.overlaidWith (foreground.withMultipliedAlpha (0.85f));
        // Ignores alpha and allows 3 per channel, since the stripe edges are blended.
        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
                && std::abs (a.getBlue() - b.getBlue()) <= 3;
        };
        int backgroundLike = 0, stripeLike = 0;

        // Samples x = 10 to 189 on the middle row, clear of the ends; more than 40 of those 180
        // pixels must be background and more than 40 stripe-like.
        for (int x = 10; x < 190; ++x)
        {
            backgroundLike += stripes.getPixelAt (x, 10) == background ? 1 : 0;
            stripeLike += near (stripes.getPixelAt (x, 10), stripe) ? 1 : 0;
        }

        EXPECT_GT (backgroundLike, 40) << progress << ": no filled part";
        EXPECT_GT (stripeLike, 40) << progress << ": the stripes show";
        // Unlike the half bar, x = 50 is not solid foreground.
        EXPECT_NE (stripes.getPixelAt (50, 10), foreground) << progress;
    }
}

TEST_F (ZernoLookAndFeelPopupsTest, ScrollThumbsAreHalfTransparentUntilTheMouseIsOverThem)
{
    juce::ScrollBar bar (true);
    bar.setSize (8, 100);
    const auto thumb = bar.findColour (juce::ScrollBar::thumbColourId);

    for (const auto over : { false, true })
    {
        // The thumb starts at 20 and is 40 long, so it covers y = 20 to 59, and (4, 40) lies
        // inside it.
        const auto image = drawToImage (8, 100, [&] (juce::Graphics& g) { laf.drawScrollbar (g, bar, 0, 0, 8, 100, true, 20, 40, over, false); });
        // Alpha 128 without the mouse and 255 with it.
        EXPECT_EQ (image.getPixelAt (4, 40).getAlpha(), over ? 255 : 128) << over;
        EXPECT_NEAR (image.getPixelAt (4, 40).getRed(), thumb.getRed(), 2);
        EXPECT_EQ (image.getPixelAt (4, 10).getAlpha(), 0) << "no track is drawn";
        // Column 0 stays transparent: the thumb is inset by 1 px.
        EXPECT_EQ (image.getPixelAt (0, 40).getAlpha(), 0) << "inset by 1 px";
    }
}

TEST_F (ZernoLookAndFeelPopupsTest, ResizerBarsShowADarkAccentStripWhileHoveredOrDragged)
{
    const auto panel = laf.findColour (ZernoLookAndFeel::panelBackgroundColourId);
    // The expected strip is this translucent colour laid over the panel background.
    const auto strip = panel.overlaidWith (juce::Colour (0x80937d40));

    struct Case
    {
        bool vertical, over, dragging;
        juce::Point<int> inside, edge;
    };

    // The strip shows while hovered or while dragged, for both orientations; each case gives one
    // point 5 px inside the bar and one 1 px from its edge.
    const Case cases[] = {
        { true, true, false, { 5, 20 }, { 1, 20 } },
        { true, false, true, { 5, 20 }, { 1, 20 } },
        { false, true, false, { 20, 5 }, { 20, 1 } },
    };

    for (const auto& c : cases)
    {
        const auto image = drawToImage (40, 40, [&] (juce::Graphics& g) { laf.drawStretchableLayoutResizerBar (g, 40, 40, c.vertical, c.over, c.dragging); });
        // Inside, the blue channel matches the strip and the pixel differs from the panel.
        EXPECT_NEAR (image.getPixelAt (c.inside.x, c.inside.y).getBlue(), strip.getBlue(), 2) << c.vertical;
        EXPECT_NE (image.getPixelAt (c.inside.x, c.inside.y), panel) << c.vertical;
        // One pixel from the edge the panel colour is left untouched.
        EXPECT_EQ (image.getPixelAt (c.edge.x, c.edge.y), panel) << c.vertical;
    }

    const auto idle = drawToImage (40, 40, [&] (juce::Graphics& g) { laf.drawStretchableLayoutResizerBar (g, 40, 40, true, false, false); });
    // Neither hovered nor dragged, the middle of the bar is plain panel.
    EXPECT_EQ (idle.getPixelAt (20, 20), panel);
}
} // namespace
