/*
 * Tests the non-ARA track row, which paints clip views for captured WAV files and lets the mouse
 * select and pan them and the code delete them. Each test builds clips through the fixture, which
 * writes the file, stores the clip in the document and adds its painter to the row. Tests then
 * check painted pixels, the selection by clip key, the document's clip list, the row's end time
 * and the count of the shared thumbnail cache. A counting helper finds drawn text by how many
 * pixels in a rectangle differ from a colour, without depending on the text's exact shape.
 */
#include "ui/timeline/TrackView.h"

#include "support/ChangeCounter.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/timeline/TimelineBlocks.h"
#include "ui/timeline/TrackViewFixture.h"

using namespace noteeditortest;
using testsupport::ChangeCounter;
using testsupport::SyntheticMouse;

namespace trackviewtest
{
/** How many pixels of the area differ from the colour. */
int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Scans the half-open area row by row; an empty area gives 0.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) != colour ? 1 : 0;

    return count;
}

using TrackViewTest = TrackViewFixture;

TEST_F (TrackViewTest, ClipsArePaintedAtTheirPlaceWithWaveformLabelAndFrame)
{
    addClip ("a.wav", 1.0, 3.0);
    auto& second = addClip ("b.wav", 4.0, 6.0);
    addClip ("tiny.wav", 7.0, 7.01);
    second.setSelected (true);
    waitForWaveforms();

    // b.wav runs 4 to 6 s: x = 4 × 80 = 320, width 2 × 80 = 160.
    EXPECT_EQ (row.getClipArea (second), juce::Rectangle<int> (320, 0, 160, 60));
    // The tiny clip lasts 0.01 s, which is 0.8 px, so it gets no area.
    EXPECT_TRUE (row.getClipArea (row.getClipView (2)).isEmpty()) << "narrower than a pixel";

    const auto image = paintToImage (row);
    writeSnapshot (image, "track-row");
    const auto base = juce::Colour (trackColour);
    // Selected colours are derived from the base through TimelineBlocks, as the painter's are
    // expected to be.
    const auto selected = TimelineBlocks::selectedFill (base);

    // a.wav spans pixels 80 to 239; when it is unselected, its frame is the base brightened by
    // 0.4.
    EXPECT_EQ (image.getPixelAt (80, 30), base.brighter (0.4f)) << "an unselected clip's frame";
    EXPECT_EQ (image.getPixelAt (239, 30), base.brighter (0.4f));
    // Pixel 160 is 2 s, the middle of a.wav, on the row's vertical middle.
    EXPECT_EQ (image.getPixelAt (160, 30), TimelineBlocks::waveformColour (base)) << "the waveform's middle";
    EXPECT_EQ (image.getPixelAt (160, 55), base) << "below the waveform";
    // The area from 82 to 111 across and 2 to 13 down sits just inside the frame of a.wav at its
    // top left.
    EXPECT_GT (pixelsOtherThan (image, { 82, 2, 30, 12 }, base), 15) << "\"CLIP\" at the top left";

    // b.wav is selected: its frame is white at 320 and 321.
    EXPECT_EQ (image.getPixelAt (320, 30), juce::Colours::white) << "the selected clip's frame";
    EXPECT_EQ (image.getPixelAt (321, 30), juce::Colours::white) << "two pixels wide";
    // Below the waveform the fill is the brightened base, and the waveform colour is derived from
    // that fill.
    EXPECT_EQ (image.getPixelAt (400, 55), selected) << "brightened";
    EXPECT_GT (selected.getBrightness(), base.getBrightness());
    EXPECT_EQ (image.getPixelAt (400, 30), TimelineBlocks::waveformColour (selected));

    // Pixel 560 is 7 s, the tiny clip's start.
    EXPECT_EQ (image.getPixelAt (560, 30).getAlpha(), 0) << "the tiny clip paints nothing";
    EXPECT_EQ (image.getPixelAt (40, 30).getAlpha(), 0);

    // Panned half a second: everything 40 pixels to the left.
    viewModel.setVisibleTimeRange ({ 0.5, 10.5 });
    const auto panned = paintToImage (row);
    // Panned by 0.5 s, a.wav starts at 40 and b.wav at (4 − 0.5) × 80 = 280.
    EXPECT_EQ (panned.getPixelAt (40, 30), base.brighter (0.4f));
    EXPECT_EQ (panned.getPixelAt (280, 30), juce::Colours::white);
}

TEST_F (TrackViewTest, AViewWithoutLengthPaintsNoClips)
{
    // Ranges that were never set give no visible length.
    ViewModel unset { &playHead };
    TrackView unsetRow { track, unset, model(), juce::Colour (trackColour) };
    unsetRow.setSize (800, 60);
    unsetRow.addClipView (std::make_unique<ClipView> ("", "a.wav", 1.0, 3.0, cache(), unsetRow, juce::Colour (trackColour)));

    EXPECT_TRUE (unsetRow.getClipArea (unsetRow.getClipView (0)).isEmpty());
    EXPECT_EQ (paintToImage (unsetRow).getPixelAt (100, 30).getAlpha(), 0);
}

TEST_F (TrackViewTest, AClipWithoutReadableAudioSaysSo)
{
    // A file one folder up, which a key holding a path would reach.
    const auto outside = state->getSettings().getCaptureFolder().getSiblingFile ("outside.wav");
    // Writes a 5-second clip into the capture folder, then moves it out beside the folder.
    testnonara::writeClip (*state, "outside.wav", 5.0).moveFileTo (outside);

    struct Case
    {
        const char* name;
        juce::String key;
        bool selected;
    };

    // Each key either names no file or would leave the capture folder if used as a path; none of
    // them may give readable audio.
    const Case cases[] {
        { "a missing file", "gone.wav", false },
        { "a missing file, selected", "gone.wav", true },
        { "a key reaching out of the capture folder", "../outside.wav", false },
        { "a key with a folder part", "sub/outside.wav", false },
        { "a key with a backslash", "sub\\outside.wav", false },
        { "the folder itself", ".", false },
    };

    const auto base = juce::Colour (trackColour);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrackView clipRow { track, viewModel, model(), base };
        clipRow.setSize (800, 60);
        // For "../outside.wav" this path names the existing file outside the folder, so only the
        // key can keep the clip from opening it.
        const auto path = state->getSettings().getCaptureFolder().getChildFile (c.key).getFullPathName();
        clipRow.addClipView (std::make_unique<ClipView> (path, c.key, 0.0, 5.0, cache(), clipRow, base));
        auto& clip = clipRow.getClipView (0);
        clip.setSelected (c.selected);

        // A thumbnail, if one was made, is waited for so the paint shows its final state.
        if (auto* thumbnail = cache().findThumbnail (clip.getPath()))
        {
            ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));
        }

        EXPECT_FALSE (clip.hasAudio());
        EXPECT_EQ (cache().findThumbnail (outside.getFullPathName()), nullptr) << "the file outside is never opened";

        const auto image = paintToImage (clipRow);

        if (c.key == "gone.wav" && ! c.selected)
            writeSnapshot (image, "track-row-clip-not-found");

        // Pixel 10 is inside the clip (0 to 5 s is 0 to 400 px); it stays the base colour even
        // when the clip is selected.
        EXPECT_EQ (image.getPixelAt (10, 30), base) << "no waveform, and never brightened";
        EXPECT_EQ (image.getPixelAt (200, 55), base);
        // The 180 × 20 band around pixel 200, the clip's middle, holds the message text.
        EXPECT_GT (pixelsOtherThan (image, { 110, 20, 180, 20 }, base), 100) << "the text in the middle";
        EXPECT_GT (pixelsOtherThan (image, { 2, 2, 30, 12 }, base), 15) << "\"CLIP\" at the top left";
        // Pixel 0 is the frame, which is white only when the clip is selected.
        EXPECT_EQ (image.getPixelAt (0, 30), c.selected ? juce::Colours::white : base.brighter (0.4f));
    }

    // Each case's row is destroyed at the end of its iteration.
    EXPECT_EQ (cache().getNumThumbnails(), 0) << "each clip's thumbnail went with it";
}

TEST_F (TrackViewTest, AClipShownByTwoEditorsKeepsItsWaveformWhenOneCloses)
{
    const auto base = juce::Colour (trackColour);
    auto& clip = addClip ("a.wav", 1.0, 3.0);
    waitForWaveforms();

    {
        // A second editor on the same instance: a row of its own over the same cache.
        TrackView secondRow { track, viewModel, model(), base };
        // The second row's painter uses the same path and cache as the first.
        secondRow.addClipView (std::make_unique<ClipView> (clip.getPath(), "a.wav", 1.0, 3.0, cache(), secondRow, base));
        EXPECT_EQ (cache().getNumThumbnails(), 1) << "one thumbnail for both";
    }

    EXPECT_TRUE (clip.hasAudio()) << "the other editor's closing leaves this one its waveform";
    EXPECT_EQ (paintToImage (row).getPixelAt (160, 30), TimelineBlocks::waveformColour (base));

    // The last clip painter takes the thumbnail with it.
    clip.setSelected (true);
    // Deleting the last painter of a.wav leaves the cache with no thumbnails.
    row.deleteSelectedClips();
    EXPECT_EQ (cache().getNumThumbnails(), 0);
}

TEST_F (TrackViewTest, ClicksSelectClipsAndTheRowReportsItsEnd)
{
    ChangeCounter counter;
    row.addChangeListener (&counter);
    EXPECT_EQ (row.getEndTime(), 0.0);

    addClip ("a.wav", 1.0, 3.0);
    addClip ("b.wav", 4.0, 6.0);
    addClip ("c.wav", 5.0, 8.0); // overlaps b: on top of it
    // The end time is the latest clip end, 8 s for c.wav.
    EXPECT_EQ (row.getEndTime(), 8.0);
    // The change message arrives through the message loop.
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return counter.changes > 0; })) << "a change message";
    EXPECT_TRUE (row.hasClipView ("b.wav"));
    EXPECT_FALSE (row.hasClipView ("d.wav"));

    using Keys = std::vector<juce::String>;
    const auto shift = SyntheticMouse::left | SyntheticMouse::shift;

    struct Step
    {
        const char* name;
        juce::Range<double> visible;
        juce::Point<float> at;
        int mods;
        Keys selected;
    };

    // Steps run in order, and each starts from the selection the previous step left; an unnamed
    // step continues the case above it. The time is the visible start plus x / 80. For example,
    // 440 → 5.5 s lies inside both b (4 to 6) and c (5 to 8), and c, added last, is on top. With
    // [3.5, 13.5] visible, 60 → 3.5 + 0.75 = 4.25 s, which is in b. 240 → 3 s is the end of a and
    // hits nothing.
    const Step steps[] {
        { "a click selects the clip", { 0.0, 10.0 }, { 100, 30 }, SyntheticMouse::left, { "a.wav" } },
        { "shift+click adds a second", { 0.0, 10.0 }, { 340, 30 }, shift, { "a.wav", "b.wav" } },
        { "a plain click selects only the clicked one", { 0.0, 10.0 }, { 100, 30 }, SyntheticMouse::left, { "a.wav" } },
        { "where clips overlap the top one is hit", { 0.0, 10.0 }, { 440, 30 }, SyntheticMouse::left, { "c.wav" } },
        { "the time under the mouse follows the pan", { 3.5, 13.5 }, { 60, 30 }, SyntheticMouse::left, { "b.wav" } },
        { "a clip's end is not part of it", { 0.0, 10.0 }, { 240, 30 }, SyntheticMouse::left, {} },
        { "shift+click on empty space deselects too", { 0.0, 10.0 }, { 100, 30 }, SyntheticMouse::left, { "a.wav" } },
        { "", { 0.0, 10.0 }, { 20, 30 }, shift, {} },
        { "a right click selects and keeps the others", { 0.0, 10.0 }, { 100, 30 }, SyntheticMouse::left, { "a.wav" } },
        { "", { 0.0, 10.0 }, { 340, 30 }, SyntheticMouse::right, { "a.wav", "b.wav" } },
        { "a right click on empty space changes nothing", { 0.0, 10.0 }, { 20, 30 }, SyntheticMouse::right, { "a.wav", "b.wav" } },
        { "the pan gesture selects nothing", { 0.0, 10.0 }, { 600, 30 }, SyntheticMouse::left | SyntheticMouse::ctrl | SyntheticMouse::shift, { "a.wav", "b.wav" } },
    };

    SyntheticMouse mouse (row);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        viewModel.setVisibleTimeRange (step.visible);
        mouse.click (step.at, step.mods);
        EXPECT_EQ (selectedKeys(), step.selected);
        // Each press holds following the play head and each release lets it go, so the count is
        // back at zero.
        EXPECT_EQ (viewModel.getFollowHoldCount(), 0) << "following resumes on release";
    }

    // A disabled row keeps the selection it had.
    row.setEnabled (false);
    mouse.click ({ 100, 30 });
    EXPECT_EQ (selectedKeys(), (Keys { "a.wav", "b.wav" })) << "a disabled row ignores clicks";

    // The fixture's row outlives this local counter, so the counter is taken off the row first.
    row.removeChangeListener (&counter);
}

TEST_F (TrackViewTest, TheRowPansOnThePanGesture)
{
    addClip ("a.wav", 1.0, 3.0);
    SyntheticMouse mouse (row);
    viewModel.setVisibleTimeRange ({ 5.0, 15.0 });

    mouse.move ({ 100, 30 }, SyntheticMouse::ctrl | SyntheticMouse::shift);
    EXPECT_TRUE (row.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);

    // 80 px is one second, so [5, 15] becomes [4, 14].
    mouse.drag ({ 100, 30 }, { { 180, 30 } }, SyntheticMouse::left | SyntheticMouse::ctrl | SyntheticMouse::shift);
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (4.0, 14.0)) << "a second earlier";
    // Once the drag ends, the cursor is back to normal and nothing was selected.
    EXPECT_TRUE (row.getMouseCursor() == juce::MouseCursor::NormalCursor);
    EXPECT_TRUE (selectedKeys().empty());
}

TEST_F (TrackViewTest, DeletingTheSelectedClipsTakesThemOutOfTheRowAndTheDocument)
{
    addClip ("a.wav", 1.0, 3.0);
    addClip ("b.wav", 4.0, 6.0);
    addClip ("c.wav", 7.0, 9.0);
    row.getClipView (0).setSelected (true);
    row.getClipView (2).setSelected (true);

    // a.wav and c.wav, the selected clips, leave both the row and the document.
    row.deleteSelectedClips();

    using Names = std::vector<juce::String>;
    EXPECT_EQ (rowKeys(), Names { "b.wav" });
    EXPECT_EQ (documentClips(), Names { "b.wav" });
    // b.wav, ending at 6 s, is now the last clip.
    EXPECT_EQ (row.getEndTime(), 6.0);
    // Only the thumbnail for b.wav remains.
    EXPECT_EQ (cache().getNumThumbnails(), 1);
    EXPECT_TRUE (state->getClipFile ("a.wav").existsAsFile()) << "the file stays on disk";

    // Nothing selected, nothing deleted.
    row.deleteSelectedClips();
    EXPECT_EQ (rowKeys(), Names { "b.wav" });
}

TEST_F (TrackViewTest, OnlyItsOwnTracksRemovedLayersLeaveTheRow)
{
    addClip ("a.wav", 1.0, 3.0);
    addClip ("b.wav", 4.0, 6.0);
    using Names = std::vector<juce::String>;

    // A layer removed on another track, even with a key this row shows, leaves the row alone.
    model().removeLayer ("Other", "a.wav");
    EXPECT_EQ (rowKeys(), (Names { "a.wav", "b.wav" }));

    model().removeLayer (track, "b.wav");
    EXPECT_EQ (rowKeys(), Names { "a.wav" });
    // With b.wav gone, the end falls back to the 3 s end of a.wav.
    EXPECT_EQ (row.getEndTime(), 3.0);

    model().removeLayer (track, "b.wav");
    EXPECT_EQ (rowKeys(), Names { "a.wav" }) << "an unknown key changes nothing";
}
} // namespace trackviewtest
