/*
 * Draws the capture overlay and keeps its busy bar in step with the host transport. The workspace
 * sets capturing, hasPlayed and hostJumped through the setters. playStateChanged, received from
 * construction to destruction, latches hasPlayed on a start and adds the bar while a capture runs
 * that has not jumped. paint chooses one of four messages from the same flags and the live play
 * state. showHostJumped removes the bar, and only setCapturing clears the jump so that a later
 * start can add the bar again.
 */
#include "ui/workspaces/CaptureAudioOverlay.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
const juce::Colour headlineColour (0xffff0000);
const juce::Colour hintColour (0xff7cfc00);

const char* const instructionsTitle = "To Capture Audio and convert to Midi:";
const char* const instructionsSteps = "1. Position DAW's playhead to start of audio\n"
                                      "2. Press 'Capture Audio' button\n"
                                      "3. Start DAW Playback\n"
                                      "4. Press 'Capture Audio' at end of audio";
} // namespace

CaptureAudioOverlay::CaptureAudioOverlay (PlayHeadState& state)
    : playHead (state)
{
    playHead.addListener (this);
}

CaptureAudioOverlay::~CaptureAudioOverlay()
{
    playHead.removeListener (this);
}

juce::Rectangle<int> CaptureAudioOverlay::getBusyBarArea() const
{
    // The bar is 200 px wide, centred across the overlay and 50 px from the top. For example, a
    // width of 600 gives x = 200.
    return { getWidth() / 2 - 100, 50, 200, 20 };
}

void CaptureAudioOverlay::showBusyBar (bool show)
{
    if (! isVisible())
        return;

    if (! show)
    {
        removeChildComponent (&busyBar);
        return;
    }

    // The guard stops every play start from adding the bar again and resetting its bounds.
    if (! isBusyBarShown())
    {
        // addChildComponent does not change the child's visibility, so the bar is made visible
        // first.
        busyBar.setVisible (true);
        addChildComponent (busyBar);
        busyBar.setBounds (getBusyBarArea());
    }
}

void CaptureAudioOverlay::showHostJumped()
{
    hostJumped = true;
    showBusyBar (false);
    repaint();
}

void CaptureAudioOverlay::resized()
{
    // The bar follows the overlay's width only while it is a child.
    if (isBusyBarShown())
        busyBar.setBounds (getBusyBarArea());
}

void CaptureAudioOverlay::playStateChanged (bool playing)
{
    if (! isVisible())
        return;

    // A stop never clears this flag; only setHasPlayed does.
    if (! hasPlayed && playing)
        hasPlayed = true;

    if (hasPlayed && capturing && ! hostJumped)
        showBusyBar (true);

    repaint();
}

void CaptureAudioOverlay::paint (juce::Graphics& g)
{
    // Black at alpha 0xb2, about 70 % opaque, so the content underneath stays faintly visible.
    g.fillAll (juce::Colour (0xb2000000));

    // A look-and-feel other than the editor's own has no such colour.
    const auto& lf = getLookAndFeel();
    g.setColour (lf.isColourSpecified (ZernoLookAndFeel::highlightColourId)
                     ? lf.findColour (ZernoLookAndFeel::highlightColourId)
                     : juce::Colours::black);
    g.setFont (juce::Font (24.0f, juce::Font::bold));

    // A jump takes priority over the in-progress message even while the host is playing. hasPlayed
    // keeps the in-progress message after the host stops.
    if (! capturing)
        paintInstructions (g);
    else if (hostJumped)
        paintCaptureState (g, "** The Host Jumped **",
                           "\n\nThe capture holds the song up to the jump.\nPress 'Stop Capture' to keep what came before.");
    else if (playHead.isPlaying() || hasPlayed)
        paintCaptureState (g, "** Audio Capture In Progress **", "\n\nPress 'Stop Capture' when finished.");
    else
        paintCaptureState (g, "Ready to Capture Audio", "\n\nStart DAW Playback to begin. ");
}

void CaptureAudioOverlay::paintCaptureState (juce::Graphics& g, const juce::String& headline, const juce::String& hint)
{
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::centred);
    text.append (headline, juce::Font (28.0f, juce::Font::bold), headlineColour);
    text.append (hint, juce::Font (24.0f, juce::Font::bold), hintColour);
    text.draw (g, getLocalBounds().toFloat());
}

void CaptureAudioOverlay::paintInstructions (juce::Graphics& g)
{
    // Centred, but pinned to the top left once the overlay is too small to centre them.
    const auto halfWidth = getWidth() / 2;
    const auto halfHeight = getHeight() / 2;
    // The text block is 370 by 150 px. A width of 500 gives x = 250 − 185 = 65, and a width of 300
    // gives x = 0.
    const auto x = halfWidth < 186 ? 0 : halfWidth - 185;
    const auto y = halfHeight < 76 ? 0 : halfHeight - 75;

    g.drawText (instructionsTitle, x, y, 370, 40, juce::Justification::left, false);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    // The steps are indented 10 px, and y + 58 is the baseline of the first step, below the
    // title's 40 px box.
    g.drawMultiLineText (instructionsSteps, x + 10, y + 58, 350, juce::Justification::left, 6.0f);
}
