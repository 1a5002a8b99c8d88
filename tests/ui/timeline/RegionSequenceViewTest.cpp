/*
 * Tests a timeline row that shows one host region sequence's playback regions through a simulated
 * ARA host. The fixture builds a host document with one sequence, one audio source and one
 * modification. Each test adds regions, builds a row, then drives the host, the editor view's
 * selection or a synthetic mouse. Results are read back from the row's region views, its end time,
 * its change messages and pixels of images painted from it, and the waveform cache's thumbnail
 * count is checked as rows go. All expected positions rest on an 800-pixel row over a 10-second
 * visible range, which gives 80 pixels per second.
 */
#include "ui/timeline/RegionSequenceView.h"

#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/thumbnails/WaveformCache.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/TestAudio.h"
#include "support/gui/SyntheticMouse.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

using namespace noteeditortest;
using testsupport::ChangeCounter;
using testsupport::SyntheticMouse;

namespace
{
// One value serves both as the colour the row is built with and as the colour that painted pixels
// are compared against.
constexpr juce::uint32 rowColour = 0xff3080f0;

/** A host track "Bass" with one audio source, a row 800 × 60 showing [0, 10] s
    (80 pixels per second). */
struct RegionSequenceViewTest : public ::testing::Test
{
    // The audio formats are registered before any test makes a row, and sample access is turned on
    // so the cache can read the source's waveform.
    RegionSequenceViewTest()
    {
        formatManager.registerBasicFormats();
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 0.0, 10.0 });
        host.enableSamplesAccess (source, true);
    }

    // The region plays the fixture's modification from start for duration seconds, on the
    // fixture's sequence unless another is given.
    ara::ARAPlaybackRegion* addRegion (double start, double duration, ara::ARARegionSequence* in = nullptr)
    {
        return host.addPlaybackRegion (modification, in != nullptr ? in : sequence, start, duration);
    }

    // At 800 pixels over the 10 visible seconds, each second is 80 pixels wide.
    std::unique_ptr<RegionSequenceView> makeRow()
    {
        auto row = std::make_unique<RegionSequenceView> (editorView, viewModel, *sequence, juce::Colour (rowColour), cache);
        row->setSize (800, 60);
        return row;
    }

    /** Waits until the source's waveform is read, so paints show it. */
    void waitForWaveform()
    {
        // Making a row asks the cache for the source's thumbnail, so it must exist here; the wait
        // then pumps messages until the read is done.
        auto* thumbnail = cache.findThumbnail (source);
        ASSERT_NE (thumbnail, nullptr);
        ASSERT_TRUE (support::pumpMessagesUntil ([thumbnail] { return thumbnail->isFullyLoaded(); }));
    }

    // Members are built in declaration order: the host must exist before the editor view and the
    // host objects made from it, and the format manager before the cache that is given it.
    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ara::ARAEditorView editorView { host.getDocumentController() };
    PlayHeadState playHead;
    ViewModel viewModel { &playHead };
    juce::AudioFormatManager formatManager;
    ara::ARARegionSequence* sequence = host.addRegionSequence ("Bass");
    // One channel of 8 × 8000 samples at 8000 Hz, so the source lasts 8 seconds.
    ara::ARAAudioSource* source = host.addAudioSource (testsupport::waveformAudio (1, 8 * 8000, 0.8f), 8000.0);
    ara::ARAAudioModification* modification = host.addAudioModification (source);
    WaveformCache cache { formatManager };
};
} // namespace

TEST_F (RegionSequenceViewTest, TheRowFollowsTheHostsRegionsAndReportsItsEnd)
{
    {
        // With no regions the row has no region views and an end time of zero.
        auto empty = makeRow();
        EXPECT_EQ (empty->getNumRegionViews(), 0);
        EXPECT_EQ (empty->getEndTime(), 0.0);
    }

    auto* first = addRegion (0.5, 2.0);
    auto* second = addRegion (4.0, 2.0);
    auto row = makeRow();
    ChangeCounter counter;
    row->addChangeListener (&counter);
    EXPECT_EQ (row->getNumRegionViews(), 2);
    // The end is the latest region end: the second region ends at 4 + 2 = 6 s.
    EXPECT_EQ (row->getEndTime(), 6.0);

    // The counter is cleared first, so each check needs a new asynchronous change message caused
    // by the host change just made.
    const auto expectEnd = [&] (double end)
    {
        counter.changes = 0;
        EXPECT_TRUE (support::pumpMessagesUntil ([&] { return counter.changes > 0; })) << "a change message";
        EXPECT_EQ (row->getEndTime(), end);
    };

    auto* third = addRegion (8.0, 1.5);
    EXPECT_NE (row->findRegionView (third), nullptr);
    // The third region ends at 8 + 1.5 = 9.5 s, now the latest.
    expectEnd (9.5);

    host.updatePlaybackRegion (first, [] (ara::ARAPlaybackRegionProperties& p) { p.startInPlaybackTime = 10.0; });
    // Moving the first region to 10 s makes its end 10 + 2 = 12 s.
    expectEnd (12.0);

    host.removePlaybackRegion (first);
    EXPECT_EQ (row->findRegionView (first), nullptr);
    // With the first region gone, the third again ends last at 9.5 s.
    expectEnd (9.5);

    // A region the host moves to another track leaves the row.
    auto* other = host.addRegionSequence ("Drums");
    host.updatePlaybackRegion (third, [other] (ara::ARAPlaybackRegionProperties& p) { p.regionSequence = other; });
    EXPECT_EQ (row->findRegionView (third), nullptr);
    // Only the second region is left, ending at 6 s.
    expectEnd (6.0);
    EXPECT_EQ (row->getNumRegionViews(), 1);
    EXPECT_NE (row->findRegionView (second), nullptr);

    // The local counter is destroyed before the row, so it is taken off the row first.
    row->removeChangeListener (&counter);
}

TEST_F (RegionSequenceViewTest, RegionsArePaintedAtTheirPlaceInWholePixels)
{
    auto* wide = addRegion (1.0, 5.0);
    auto* narrow = addRegion (7.0, 0.01);
    auto row = makeRow();
    waitForWaveform();

    // The region starts at 1 s × 80 = 80 px and is 5 s × 80 = 400 px wide, at full height.
    EXPECT_EQ (row->getRegionArea (*wide), juce::Rectangle<int> (80, 0, 400, 60));
    // 0.01 s × 80 = 0.8 px, which gives no width.
    EXPECT_TRUE (row->getRegionArea (*narrow).isEmpty()) << "narrower than a pixel";

    auto image = paintToImage (*row);
    writeSnapshot (image, "region-row");
    const auto base = juce::Colour (rowColour);
    // The colour the waveform's middle is expected to show over the row colour.
    const auto wave = base.darker (0.99f);
    // The frame's left edge is the region's first pixel, 80, and its right edge is its last, 80 +
    // 400 − 1 = 479.
    EXPECT_EQ (image.getPixelAt (80, 30), juce::Colours::black) << "the frame";
    EXPECT_EQ (image.getPixelAt (479, 30), juce::Colours::black);
    // Near the bottom of the 60-pixel row only the base fill shows.
    EXPECT_EQ (image.getPixelAt (300, 58), base) << "below the waveform";
    EXPECT_EQ (image.getPixelAt (300, 30), wave) << "the waveform's middle";
    // Pixel 560 is 7 s × 80, where the narrow region would start.
    EXPECT_EQ (image.getPixelAt (560, 30).getAlpha(), 0) << "the narrow region paints nothing";
    // Pixel 40 is 0.5 s, before any region.
    EXPECT_EQ (image.getPixelAt (40, 30).getAlpha(), 0);

    // Panned half a second: everything 40 pixels to the left.
    viewModel.setVisibleTimeRange ({ 0.5, 10.5 });
    image = paintToImage (*row);
    // With 0.5 s off the left edge, the region starts at (1 − 0.5) × 80 = 40 and ends at 439.
    EXPECT_EQ (image.getPixelAt (40, 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (439, 30), juce::Colours::black);

    // No visible length, no pixels.
    ViewModel unset { &playHead };
    // A view model whose ranges were never set has no visible length, so no time maps to a pixel.
    RegionSequenceView unsetRow { editorView, unset, *sequence, juce::Colour (rowColour), cache };
    unsetRow.setSize (800, 60);
    EXPECT_TRUE (unsetRow.getRegionArea (*wide).isEmpty());
    EXPECT_EQ (paintToImage (unsetRow).getPixelAt (100, 30).getAlpha(), 0);
}

TEST_F (RegionSequenceViewTest, RegionColoursComeFromTheRegionItsTrackOrTheRow)
{
    auto* region = addRegion (1.0, 2.0);
    auto row = makeRow();
    auto* view = row->findRegionView (region);
    ASSERT_NE (view, nullptr);

    // An absent colour leaves that property unset in the host.
    struct Case
    {
        const char* name;
        std::optional<ara::ARAColor> regionColour, trackColour;
        juce::uint32 expected;
    };

    // Each case sets both the region's and the track's colour, so an unset one clears whatever the
    // previous case left.
    const Case cases[] {
        { "the row's colour", std::nullopt, std::nullopt, rowColour },
        { "the track's colour", std::nullopt, ara::ARAColor { 1.0f, 0.0f, 0.0f }, 0xffff0000 },
        { "the region's colour first", ara::ARAColor { 0.0f, 1.0f, 0.0f }, ara::ARAColor { 1.0f, 0.0f, 0.0f }, 0xff00ff00 },
        { "black is replaced", ara::ARAColor { 0.0f, 0.0f, 0.0f }, std::nullopt, 0xffc9ac5c },
        { "dark blue (brightness 8) is replaced", ara::ARAColor { 0.0f, 0.0f, 0.3f }, std::nullopt, 0xffc9ac5c },
        { "dark red (brightness 45) is kept", ara::ARAColor { 0.6f, 0.0f, 0.0f }, std::nullopt, 0xff990000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.updatePlaybackRegion (region, [&] (ara::ARAPlaybackRegionProperties& p) { p.color = c.regionColour; });
        host.updateRegionSequence (sequence, [&] (ara::ARARegionSequenceProperties& p) { p.color = c.trackColour; });
        // The base colour is read again after each host update, without any repaint.
        EXPECT_EQ (view->getBaseColour(), juce::Colour (c.expected));
    }
}

TEST_F (RegionSequenceViewTest, TheHostsSelectionBrightensTheRegionAndFramesItInWhite)
{
    auto* region = addRegion (1.0, 5.0);
    auto* other = addRegion (7.0, 1.0);
    auto row = makeRow();
    waitForWaveform();

    // Selects only the first region, as the host would.
    editorView.notifySelection ({ { region }, {} });
    EXPECT_TRUE (row->findRegionView (region)->isSelected());
    EXPECT_FALSE (row->findRegionView (other)->isSelected());

    auto image = paintToImage (*row);
    writeSnapshot (image, "region-row-selected");
    // The selected frame is white at pixels 80 and 81.
    EXPECT_EQ (image.getPixelAt (80, 30), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (81, 30), juce::Colours::white) << "two pixels wide";
    // Below the waveform, the selected fill is brighter than the row colour.
    EXPECT_GT (image.getPixelAt (300, 58).getBrightness(), juce::Colour (rowColour).getBrightness());
    EXPECT_EQ (image.getPixelAt (560, 30), juce::Colours::black) << "the other region keeps its black frame";

    // An empty selection returns both frame and fill to their unselected colours.
    editorView.notifySelection ({});
    EXPECT_FALSE (row->findRegionView (region)->isSelected());
    image = paintToImage (*row);
    EXPECT_EQ (image.getPixelAt (80, 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (300, 58), juce::Colour (rowColour));
}

TEST_F (RegionSequenceViewTest, WithoutSampleAccessTheRegionSaysSoInsteadOfAWaveform)
{
    addRegion (1.0, 5.0);
    auto row = makeRow();
    waitForWaveform();
    const auto base = juce::Colour (rowColour);

    // Access is withdrawn after the waveform has already been read, so the test shows that the
    // read waveform is still not painted.
    host.enableSamplesAccess (source, false);
    auto image = paintToImage (*row);
    writeSnapshot (image, "region-row-no-access");
    // Pixel 90 lies inside the region (80 to 479), on the vertical middle where the waveform would
    // be.
    EXPECT_EQ (image.getPixelAt (90, 30), base) << "no waveform";

    int textPixels = 0;

    // Counts differing pixels in a 160 × 20 band centred on pixel 280, the middle of the region,
    // where the message is drawn.
    for (int x = 200; x < 360; ++x)
        for (int y = 20; y < 40; ++y)
            textPixels += image.getPixelAt (x, y) != base ? 1 : 0;

    EXPECT_GT (textPixels, 50) << "the text in the middle";

    // Turning access back on brings the waveform back at the next paint.
    host.enableSamplesAccess (source, true);
    image = paintToImage (*row);
    EXPECT_EQ (image.getPixelAt (90, 30), base.darker (0.99f));
}

TEST_F (RegionSequenceViewTest, TheRowPansOnThePanGestureOnly)
{
    auto row = makeRow();
    SyntheticMouse mouse (*row);
    // The left button with ctrl and shift together is the pan gesture.
    const int pan = SyntheticMouse::left | SyntheticMouse::ctrl | SyntheticMouse::shift;
    viewModel.setVisibleTimeRange ({ 5.0, 15.0 });

    // Hovering with ctrl and shift shows the grab cursor; hovering without them restores the
    // normal one.
    mouse.move ({ 100, 30 }, SyntheticMouse::ctrl | SyntheticMouse::shift);
    EXPECT_TRUE (row->getMouseCursor() == juce::MouseCursor::DraggingHandCursor);
    mouse.move ({ 100, 30 });
    EXPECT_TRUE (row->getMouseCursor() == juce::MouseCursor::NormalCursor);

    // Dragging right shows earlier times, never before 0.
    mouse.drag ({ 400, 30 }, { { 440, 30 }, { 480, 30 } }, pan);
    // The drag moved 80 px, one second, so [5, 15] became [4, 14].
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (4.0, 14.0));
    mouse.drag ({ 100, 30 }, { { 700, 30 } }, pan);
    // 600 px is 7.5 s, which would start the range at 4 − 7.5 = −3.5 s; the range is clamped to
    // start at 0 and keeps its 10-second length.
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (0.0, 10.0));

    // The middle button alone pans nothing; a right click holds following until released.
    mouse.drag ({ 400, 30 }, { { 300, 30 } }, juce::ModifierKeys::middleButtonModifier);
    // The middle-button drag left the range unchanged.
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (0.0, 10.0));
    mouse.press ({ 400, 30 }, SyntheticMouse::right);
    // A right press adds one hold on following the play head, and its release takes it away.
    EXPECT_EQ (viewModel.getFollowHoldCount(), 1);
    mouse.release ({ 400, 30 });
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
}

TEST_F (RegionSequenceViewTest, AGoneRowLeavesTheHostsObjectsAndMakesNoThumbnails)
{
    auto* region = addRegion (1.0, 2.0);
    {
        auto row = makeRow();
        // Making a row asks the cache for the source's thumbnail.
        EXPECT_EQ (cache.getNumThumbnails(), 1);
    }
    // The cache keeps the thumbnail after the row is gone.
    EXPECT_EQ (cache.getNumThumbnails(), 1);

    // A row that goes after the cache dropped the source's thumbnail (as it does when the
    // host destroys the source) makes none again: its reader would read a dying source.
    {
        auto row = makeRow();
        // Calls the cache's handler through its listener interface, as the host's destroying of
        // the source would.
        static_cast<ara::ARAAudioSourceListener&> (cache).willDestroyAudioSource (source);
        ASSERT_EQ (cache.getNumThumbnails(), 0);
    }
    // The row's destruction did not ask for the thumbnail again.
    EXPECT_EQ (cache.getNumThumbnails(), 0);

    // Changes after the row went reach nothing that is gone (the sanitizer would tell).
    host.updatePlaybackRegion (region, [] (ara::ARAPlaybackRegionProperties& p) { p.startInPlaybackTime = 3.0; });
    // These notifications all come after the row is destroyed, so none of them may reach any part
    // of it.
    editorView.notifySelection ({ { region }, {} });
    host.enableSamplesAccess (source, false);
    host.removePlaybackRegion (region);
}
