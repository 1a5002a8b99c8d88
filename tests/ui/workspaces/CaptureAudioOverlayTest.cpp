/*
 * Checks the capture overlay against a play-head state that the fixture drives the way the audio
 * thread would: it posts a transport update and then pumps the message loop. Each test sets the
 * overlay's flags (capturing, has played, host jumped), paints the overlay and reads the result
 * back by searching the image for exact colours. Those colours are the headline's, the hint's and
 * the look-and-feel highlight that the instructions use. Transport changes reach the overlay only
 * through the message loop, so hostPlays must finish before any state is read.
 */
#include "ui/workspaces/CaptureAudioOverlay.h"

#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/MessageLoop.h"

using namespace noteeditortest;

namespace
{
const juce::Colour headlineColour (0xffff0000);
const juce::Colour hintColour (0xff7cfc00);

/** The columns in which the rows hold pixels of exactly that colour; empty when none. */
juce::Range<int> columnsOf (const juce::Image& image, juce::Colour colour, juce::Range<int> rows)
{
    // first starts past the right edge and last before the left edge, so any matching pixel
    // narrows them; last still being -1 afterwards means nothing matched.
    int first = image.getWidth(), last = -1;

    // The requested rows are clamped to the image, so callers may pass bands that run past its top
    // or bottom.
    for (int y = std::max (rows.getStart(), 0); y < std::min (rows.getEnd(), image.getHeight()); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
            {
                first = std::min (first, x);
                last = std::max (last, x);
            }

    // The result is half-open: matches at x 3 and x 7 give [3, 8), of length 5; no match gives the
    // empty default range.
    return last < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

juce::Range<int> columnsOf (const juce::Image& image, juce::Colour colour)
{
    return columnsOf (image, colour, { 0, image.getHeight() });
}

/** The width of a line of text in a bold font of that height. */
float widthOf (const juce::String& text, float height)
{
    // The text is trimmed because trailing spaces draw no pixels but would count in the font's
    // width, as with the ready hint, which ends in a space.
    return juce::Font (height, juce::Font::bold).getStringWidthFloat (text.trim());
}

/** An overlay of 800 × 400 on a host transport, shown. */
struct CaptureAudioOverlayTest : public ::testing::Test
{
    CaptureAudioOverlayTest()
    {
        overlay.setSize (800, 400);
        overlay.setVisible (true);
    }

    /** The host's transport as the audio thread reports it, delivered to the listeners. */
    void hostPlays (bool playing)
    {
        // The update reaches listeners only once the message loop runs, hence the 50 ms pump; the
        // assert stops the test early if delivery did not happen.
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSeconds (1.0);
        info.setIsPlaying (playing);
        playHead.update (info, false);
        support::pumpMessagesFor (50);
        ASSERT_EQ (playHead.isPlaying(), playing);
    }

    // The instructions are drawn in this colour, read from the shared look and feel on each call.
    juce::Colour highlight() const { return lookAndFeel->findColour (ZernoLookAndFeel::highlightColourId); }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    PlayHeadState playHead;
    // Declared after playHead, so it is constructed after the state it is given.
    CaptureAudioOverlay overlay { playHead };
};
} // namespace

TEST_F (CaptureAudioOverlayTest, EachStateSaysWhatToDo)
{
    struct Case
    {
        const char* snapshot;
        bool capturing, hasPlayed, hostPlaying;
        const char* headline;
        const char* hint; // its longest line
        bool hostJumped = false;
    };

    // The two idle cases differ only in the transport: without a capture the instructions show
    // whatever the host does. Both jumped cases show the same headline whether or not the host
    // still plays.
    const Case cases[] {
        { "capture-overlay-idle", false, false, false, nullptr, nullptr },
        { "capture-overlay-idle-host-playing", false, true, true, nullptr, nullptr },
        { "capture-overlay-ready", true, false, false, "Ready to Capture Audio", "Start DAW Playback to begin. " },
        { "capture-overlay-in-progress", true, true, false, "** Audio Capture In Progress **", "Press 'Stop Capture' when finished." },
        { "capture-overlay-host-playing", true, false, true, "** Audio Capture In Progress **", "Press 'Stop Capture' when finished." },
        { "capture-overlay-host-jumped", true, true, true, "** The Host Jumped **", "Press 'Stop Capture' to keep what came before.", true },
        { "capture-overlay-jump-then-stopped", true, true, false, "** The Host Jumped **", "Press 'Stop Capture' to keep what came before.", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.snapshot);

        // Set while hidden, so that the transport moves nothing on by itself.
        overlay.setVisible (false);
        hostPlays (c.hostPlaying);
        overlay.setVisible (true);
        // Set after hostPlays, so the table's flags win over anything the transport changed.
        overlay.setCapturing (c.capturing);
        overlay.setHasPlayed (c.hasPlayed);

        if (c.hostJumped)
            overlay.showHostJumped();

        const auto image = paintToImage (overlay);
        writeSnapshot (image, c.snapshot);
        // A pixel near the bottom-left corner, away from the centred text, must hold the cover's
        // exact colour in every state.
        EXPECT_EQ (image.getPixelAt (5, 395), juce::Colour (0xb2000000)) << "the dark cover";

        if (c.headline == nullptr)
        {
            // With no headline, neither text colour may appear anywhere; only the highlight of the
            // instructions does.
            EXPECT_TRUE (columnsOf (image, headlineColour).isEmpty());
            EXPECT_TRUE (columnsOf (image, hintColour).isEmpty());
            EXPECT_FALSE (columnsOf (image, highlight()).isEmpty()) << "the instructions";
            continue;
        }

        EXPECT_TRUE (columnsOf (image, highlight()).isEmpty()) << "no instructions";

        const auto headline = columnsOf (image, headlineColour);
        EXPECT_NEAR (headline.getLength(), widthOf (c.headline, 28.0f), 8.0) << "the headline's text";
        // The centre column of the headline, with integer halving, must lie within 6 of 400, the
        // middle of the 800-wide overlay.
        EXPECT_NEAR (headline.getStart() + headline.getLength() / 2, 400, 6) << "centred";

        const auto hint = columnsOf (image, hintColour);
        // Only the hint's width is checked: its widest hint-coloured run is its longest line.
        EXPECT_NEAR (hint.getLength(), widthOf (c.hint, 24.0f), 8.0) << "the hint's text";
    }
}

TEST_F (CaptureAudioOverlayTest, TheInstructionsKeepInsideASmallOverlay)
{
    struct Case
    {
        int width, height;
        int x, y;
    };

    // The expected origins fit a 370 × 150 block centred in the overlay: (800 − 370) / 2 = 215 and
    // (400 − 150) / 2 = 125. At 372 × 152 that leaves 1, and anything smaller pins the block at 0
    // instead of pushing it off the top-left.
    const Case cases[] {
        { 800, 400, 215, 125 },
        { 372, 152, 1, 1 },
        { 371, 151, 0, 0 },
        { 300, 100, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        overlay.setSize (c.width, c.height);
        const auto image = paintToImage (overlay);

        // The title is sought in the block's first 40 rows and the first step in the 20 rows below
        // them; the steps start 10 columns right of the title.
        const auto title = columnsOf (image, highlight(), { c.y, c.y + 40 });
        EXPECT_NEAR (title.getStart(), c.x, 3.0) << "the title";

        const auto firstStep = columnsOf (image, highlight(), { c.y + 40, c.y + 60 });
        EXPECT_NEAR (firstStep.getStart(), c.x + 10, 3.0) << "the numbered steps";
    }
}

TEST_F (CaptureAudioOverlayTest, AHostStartDuringACaptureShowsTheBusyBarWhichStaysWhenItStops)
{
    overlay.setCapturing (true);
    hostPlays (false);
    EXPECT_FALSE (overlay.isBusyBarShown()) << "ready, not yet capturing";

    hostPlays (true);
    EXPECT_TRUE (overlay.getHasPlayed());
    EXPECT_TRUE (overlay.isBusyBarShown());
    // The 200 × 20 bar is centred across 800 columns, (800 − 200) / 2 = 300, at row 50.
    EXPECT_EQ (overlay.getBusyBarBounds(), juce::Rectangle<int> (300, 50, 200, 20));

    // A host stop keeps both the has-played flag and the bar, so the headline still reads as in
    // progress.
    hostPlays (false);
    EXPECT_TRUE (overlay.getHasPlayed());
    EXPECT_TRUE (overlay.isBusyBarShown());
    const auto image = paintToImage (overlay);
    writeSnapshot (image, "capture-overlay-busy");
    EXPECT_NEAR (columnsOf (image, headlineColour).getLength(), widthOf ("** Audio Capture In Progress **", 28.0f), 8.0)
        << "still in progress";

    overlay.setSize (600, 300);
    // On resize the bounds are recomputed: (600 − 200) / 2 = 200.
    EXPECT_EQ (overlay.getBusyBarBounds(), juce::Rectangle<int> (200, 50, 200, 20)) << "kept in the middle";

    // Only this explicit call takes the bar away.
    overlay.showBusyBar (false);
    EXPECT_FALSE (overlay.isBusyBarShown());
}

// After the host jumped away from the captured pass the capture takes nothing: the busy bar
// goes and a host start brings it back only in the next capture.
TEST_F (CaptureAudioOverlayTest, AHostJumpEndsTheBusyBarUntilTheNextCapture)
{
    overlay.setCapturing (true);
    hostPlays (true);
    ASSERT_TRUE (overlay.isBusyBarShown());

    overlay.showHostJumped();
    EXPECT_TRUE (overlay.hasHostJumped());
    EXPECT_FALSE (overlay.isBusyBarShown());

    hostPlays (false);
    hostPlays (true);
    EXPECT_FALSE (overlay.isBusyBarShown());

    // Starting a capture again clears the jump, so the next host start brings the bar back.
    overlay.setCapturing (true);
    EXPECT_FALSE (overlay.hasHostJumped()) << "a new capture";
    hostPlays (false);
    hostPlays (true);
    EXPECT_TRUE (overlay.isBusyBarShown());
}

TEST_F (CaptureAudioOverlayTest, TheTransportStartsNoBarWhenHiddenOrNotCapturing)
{
    // Hidden: nothing moves, and the bar cannot be added.
    overlay.setVisible (false);
    overlay.setCapturing (true);
    hostPlays (true);
    EXPECT_FALSE (overlay.getHasPlayed());
    overlay.showBusyBar (true);
    EXPECT_FALSE (overlay.isBusyBarShown());
    // The host is stopped before the next part so that its start there is a fresh transport
    // change.
    hostPlays (false);

    // Shown with the instructions: the host's start is noted, without a bar.
    overlay.setVisible (true);
    overlay.setCapturing (false);
    hostPlays (true);
    EXPECT_TRUE (overlay.getHasPlayed());
    EXPECT_FALSE (overlay.isBusyBarShown());
}
