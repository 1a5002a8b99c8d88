/*
 * Tests BarLineDrawer, which turns the visible time range, the song's tempo and meter, and the
 * snap grid into bar, beat and subdivision lines. The fixture shows a 600 px ruler and a 600 x 200
 * view over a 1000 s song at steady 4/4 and 120 bpm. Helpers set the visible range, pick out bar
 * lines by colour, and reduce the lines in the first bar to a string of b and s so cases compare
 * patterns.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/ruler/BarLineDrawer.h"
#include "noteeditor/ruler/SongTimelineFixtures.h"

#include <map>

using namespace noteeditortest;

namespace
{
/** Paints the grid over the ruler's background, as the workspace overlay does. */
struct GridView : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff263238));

        if (drawer != nullptr)
            drawer->drawBarLines (g, getLocalBounds());
    }

    // Until the fixture sets it, paint draws only the background.
    BarLineDrawer* drawer = nullptr;
};

struct BarLineDrawerTest : public ::testing::Test
{
    BarLineDrawerTest()
    {
        ruler.setSize (600, 30);
        view.setSize (600, 200);
        viewModel.setTotalTimeRange ({ 0.0, 1000.0 });
        songModel.addTransportSnapshots (steadySnapshots());
        view.drawer = &drawer;
    }

    /** Shows [start, start + length] and returns the lines over the whole view. */
    std::vector<BarLineDrawer::Line> linesFor (double start, double length)
    {
        viewModel.setVisibleTimeRange ({ start, start + length });
        return drawer.getLines (view.getLocalBounds());
    }

    // Bar lines are recognised only by colour, so this depends on the bar colour differing from
    // the others. Lines past maxX are dropped.
    std::vector<float> barLineXs (const std::vector<BarLineDrawer::Line>& lines, float maxX) const
    {
        std::vector<float> xs;

        for (const auto& line : lines)
            if (line.colour == drawer.getBarColour() && line.x <= maxX)
                xs.push_back (line.x);

        return xs;
    }

    /** The colours of the lines inside the first bar, as "b" (beat) and "s" (subdivision). */
    std::string innerPattern (const std::vector<BarLineDrawer::Line>& lines) const
    {
        std::string pattern;
        int bars = 0;

        // Inner lines are gathered until a third bar line appears. In the order getLines returns
        // them, that yields the first bar's inner lines only.
        for (const auto& line : lines)
        {
            if (line.colour == drawer.getBarColour())
            {
                if (++bars > 2)
                    break;
            }
            else
            {
                pattern += line.colour == drawer.getBeatColour() ? "b" : "s";
            }
        }

        return pattern;
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    SongModelNonAra songModel;
    juce::Component ruler;
    GridView view;
    // Declared last so the view, ruler and models it is given already exist when it is built.
    BarLineDrawer drawer { &view, &ruler, viewModel, playHead, songModel };
};
} // namespace

TEST_F (BarLineDrawerTest, LineColoursAreTheRulersBarLineColourDarkenedAndFaded)
{
    // 0xccffffff darkened by 0.4, 0.6 and 0.8 (channels times 1 / 1.4, 1 / 1.6, 1 / 1.8, truncated).
    EXPECT_EQ (drawer.getBarColour(), juce::Colour (0xccb6b6b6));
    EXPECT_EQ (drawer.getBeatColour(), juce::Colour (0x999f9f9f));
    EXPECT_EQ (drawer.getSubdivisionColour(), juce::Colour (0x668d8d8d));

    // With ruler colour 0xff8c8c8c the bar alpha stays 0xcc and each channel becomes 140 / 1.4 =
    // 100 (0x64). updateColours must run to pick up the change.
    ruler.setColour (ZernoLookAndFeel::barLineColourId, juce::Colour (0xff8c8c8c));
    drawer.updateColours();
    EXPECT_EQ (drawer.getBarColour(), juce::Colour (0xcc646464));
}

TEST_F (BarLineDrawerTest, TheSnapGridIsThinnedToTwelvePixelCells)
{
    // 4/4 at 120 bpm: bars of 2 s; 600 pixels wide.
    struct Case
    {
        std::optional<double> grid;
        double barPixels;
        std::string pattern;
    };

    const Case cases[] {
        { 0.25, 300.0, "sssbsssbsssbsss" },   // 16 cells of 18.75 pixels
        { 0.25, 100.0, "sbsbsbs" },           // 8 cells of 12.5
        { 0.25, 40.0, "b" },                  // 2 cells of 20
        { std::nullopt, 300.0, "" },          // no grid: one cell per 4 quarters
        { 1.0, 300.0, "bbb" },
    };

    for (const auto& c : cases)
    {
        songModel.setSnapGrid ("grid", c.grid, false);
        // Over 600 px, a range of 1200 / barPixels seconds makes a 2 s bar barPixels wide, e.g. a
        // 4 s range for 300 px bars.
        const auto lines = linesFor (0.0, 1200.0 / c.barPixels);
        EXPECT_EQ (innerPattern (lines), c.pattern) << c.barPixels;
        const auto bars = barLineXs (lines, 600.0f);
        ASSERT_GE (bars.size(), 2u);
        EXPECT_FLOAT_EQ (bars[1], (float) c.barPixels);
    }

    // A bar of 8 quarters without a grid gets one line in its middle.
    SongModelNonAra eightFour;
    eightFour.addTransportSnapshots ({ testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 8, 4, 1) });
    BarLineDrawer eightFourDrawer { &view, &ruler, viewModel, playHead, eightFour };
    // 20 s over 600 px is 30 px a second. A bar of 8 quarters at 120 bpm lasts 4 s (120 px), so
    // its middle line is at 60.
    viewModel.setVisibleTimeRange ({ 0.0, 20.0 });
    const auto lines = eightFourDrawer.getLines (view.getLocalBounds());
    ASSERT_GE (lines.size(), 3u);
    EXPECT_EQ (lines[2], (BarLineDrawer::Line { 60.0f, drawer.getBeatColour() }));
}

TEST_F (BarLineDrawerTest, EmptyViewsDrawNothing)
{
    // A view model whose visible range was never set has no length.
    ViewModel unset { &playHead };
    BarLineDrawer unsetDrawer { &view, &ruler, unset, playHead, songModel };
    EXPECT_TRUE (unsetDrawer.getLines (view.getLocalBounds()).empty());

    viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
    // A zero-width ruler also gives no lines, although the view and the visible range are valid.
    ruler.setSize (0, 30);
    EXPECT_TRUE (drawer.getLines (view.getLocalBounds()).empty());
}

TEST_F (BarLineDrawerTest, LinesFollowBothSongModelsThroughTempoAndMeterChanges)
{
    ChangingSong song;
    ruler.setSize (800, 30);
    view.setSize (800, 200);

    // Both models from ChangingSong are checked against the same expected lines, and the trace
    // names which one failed.
    for (auto& model : song.bothModels())
    {
        SCOPED_TRACE (model->getMusicalContext() != nullptr ? "host" : "captured");
        BarLineDrawer songDrawer { &view, &ruler, viewModel, playHead, *model };
        // An eighth-note grid, 50 pixels per second.
        model->setSnapGrid ("1/8", 0.5, false);
        // 16 s over 800 px gives 50 px a second, so each expected bar x is its start time times
        // 50.
        viewModel.setVisibleTimeRange ({ 0.0, 16.0 });
        const auto lines = songDrawer.getLines (view.getLocalBounds());

        std::vector<float> expectedBars;

        for (auto t : ChangingSong::barStarts())
            if (t <= 16.0)
                expectedBars.push_back ((float) t * 50.0f);

        std::vector<float> bars;
        std::map<int, std::string> innerByBar;
        // bar starts at -1 so the first bar line makes it 0. Inner lines are filed under bar - 1,
        // which the expectations below read as indices 0, 2 and 4.
        int bar = -1;

        for (const auto& line : lines)
        {
            if (line.colour == songDrawer.getBarColour())
            {
                if (line.x <= 800.0f)
                    bars.push_back (line.x);

                ++bar;
            }
            else
            {
                innerByBar[bar - 1] += line.colour == songDrawer.getBeatColour() ? "b" : "s";
            }
        }

        EXPECT_EQ (bars, expectedBars);
        EXPECT_EQ (innerByBar[0], "sbsbsbs");       // 4/4: 8 eighths, every other one a beat
        EXPECT_EQ (innerByBar[2], "sbsbs");         // 3/4: 6 eighths
        // 6/8: its six beats over an eighth grid give 12 cells, counted in quarter units.
        EXPECT_EQ (innerByBar[4], "sbsbsbsbsbs");

        // Lines inside the 6/8 bar from 8 s to 11 s are evenly spaced.
        viewModel.setVisibleTimeRange ({ 8.0, 14.0 });
        const auto sixEight = songDrawer.getLines (view.getLocalBounds());
        ASSERT_GE (sixEight.size(), 13u);
        EXPECT_FLOAT_EQ (sixEight[0].x, 0.0f);
        EXPECT_FLOAT_EQ (sixEight[1].x, 400.0f);
        EXPECT_NEAR (sixEight[2].x, 400.0f / 12.0f, 1.0e-3f);
    }
}

TEST_F (BarLineDrawerTest, AnAreaAwayFromTheLeftEdgeKeepsLinesUnderTheRulersBars)
{
    // 4/4 at 120 bpm, 50 pixels per second: bars every 100 pixels.
    ruler.setSize (800, 30);
    view.setSize (800, 200);
    viewModel.setVisibleTimeRange ({ 1.0, 17.0 });
    // Lines come back in view coordinates: the bar at 4 s lies at (4 - 1) * 50 = 150. Bars just
    // outside the area's 200 to 500 span are included.
    const auto lines = drawer.getLines ({ 200, 0, 300, 200 });
    EXPECT_EQ (barLineXs (lines, 800.0f), (std::vector<float> { 150.0f, 250.0f, 350.0f, 450.0f, 550.0f }));
}

TEST_F (BarLineDrawerTest, PaintsHalfPixelLinesBelowTheAreasTopRow)
{
    songModel.setSnapGrid ("1/16", 0.25, false);
    // 4 s over 600 px is 150 px a second: bars every 300 px and sixteenths 18.75 px apart, so the
    // first subdivision past 300 is at 318.75.
    viewModel.setVisibleTimeRange ({ 0.0, 4.0 });
    const auto image = paintToImage (view);
    writeSnapshot (image, "bar-lines-sixteenth-grid");

    const auto background = juce::Colour (0xff263238);
    EXPECT_EQ (image.getPixelAt (300, 0), background) << "the top row stays clear";
    EXPECT_NE (image.getPixelAt (300, 1), background);
    EXPECT_NE (image.getPixelAt (299, 100), background) << "the bar line at 300 covers a quarter of each pixel";
    EXPECT_EQ (image.getPixelAt (310, 100), background);
    EXPECT_NE (image.getPixelAt (318, 100), background) << "the subdivision line at 318.75";
}
