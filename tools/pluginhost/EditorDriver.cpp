/*
 * Drives and watches a plug-in editor only through the screen. Every check grabs the editor's
 * screen area through X11Screen and scans its pixels, and every wait polls a condition with
 * waitUntil, running the message loop between looks so the window and the plug-in can update. The
 * capture button is found by its dot's colour in the editor's top 50 rows, clicked beside the dot,
 * and confirmed when the dot shows the other state. capture chains these steps: rewind the
 * transport, press capture from idle, play the audio, then press again.
 */
#include "EditorDriver.h"

#include "support/MessageLoop.h"
#include "support/PlayThrough.h"

namespace pluginhost
{
void runMessageLoop (int milliseconds)
{
    support::pumpMessagesFor (milliseconds);
}

// The area is clipped to the image first, so callers may pass areas reaching past it. Red, green
// and blue are each compared separately and alpha is ignored: colour (10, 20, 30) with tolerance 2
// accepts (12, 18, 30) but not (13, 20, 30).
void forEachPixelOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area,
                     const std::function<void (int x, int y)>& visit, int tolerance)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto near = [&] (juce::Colour c)
    {
        return std::abs (c.getRed() - colour.getRed()) <= tolerance && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
               && std::abs (c.getBlue() - colour.getBlue()) <= tolerance;
    };

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (pixels.getPixelColour (x, y)))
                visit (x, y);
}

namespace
{
// Invalid images never match, so the first look in waitForEditor, against an empty previous image,
// can never count as settled.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return false;

    return true;
}
} // namespace

EditorDriver::EditorDriver (juce::AudioPluginInstance& p, PluginEditorWindow& w, X11Screen& s)
    : instance (p), window (w), screen (s)
{
}

juce::Image EditorDriver::grab() const
{
    return screen.grab (window.getEditorScreenArea());
}

bool EditorDriver::waitForEditor()
{
    juce::Image previous;

    return waitUntil ([&]
    {
        const auto image = grab();
        // Drawn means not every pixel shares the top-left one's colour: a 400 by 300 grab counts
        // once fewer than 120000 pixels match that corner.
        const auto drawn = image.isValid() && countPixels (image, image.getPixelAt (0, 0)) < image.getWidth() * image.getHeight();
        const auto settled = drawn && samePixels (image, previous);
        // Kept for the next look, so settling needs two identical grabs in a row, taken one check
        // interval apart.
        previous = image;
        return settled;
    }, hangGuardMilliseconds);
}

juce::Point<int> EditorDriver::toScreen (juce::Point<int> inEditor) const
{
    return window.getEditorScreenArea().getPosition() + inEditor;
}

int EditorDriver::countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    // Default tolerance of 0, so only exact RGB matches are counted.
    forEachPixelOf (image, colour, image.getBounds(), [&] (int, int) { ++count; });
    return count;
}

std::optional<juce::Point<int>> EditorDriver::findCaptureDot (bool capturing) const
{
    // The toolbar is the top strip of the editor; the dot is a small disc in it.
    const auto image = grab();
    juce::Rectangle<int> found;
    int count = 0;

    // Every matching pixel in the top 50 rows widens found, which ends as the bounding box of all
    // matches.
    forEachPixelOf (image, juce::Colour (capturing ? capturingDotColour : idleDotColour),
                    image.getBounds().withHeight (50), [&] (int x, int y)
                    {
                        const juce::Rectangle<int> pixel (x, y, 1, 1);
                        found = count++ == 0 ? pixel : found.getUnion (pixel);
                    });

    // A disc of a few pixels across, not a stray pixel nor a filled area.
    if (count < 12 || found.getWidth() > 16 || found.getHeight() > 16)
        return std::nullopt;

    // Centre of the bounding box: matches spanning x 100 to 109 and y 20 to 29 give (105, 25).
    return found.getCentre();
}

bool EditorDriver::pressCapture()
{
    bool capturing = false;
    // The idle dot is tried first; only when it is absent is the capturing dot looked for, and
    // capturing records which one was found.
    auto dot = findCaptureDot (false);

    if (! dot.has_value())
    {
        dot = findCaptureDot (true);
        capturing = true;
    }

    // With neither dot on screen nothing is clicked.
    if (! dot.has_value())
        return false;

    // On the button's text, to the right of the dot.
    click (*dot + juce::Point<int> (30, 0));
    // Succeeds once the dot of the opposite state appears: an idle dot before the click means
    // waiting for the capturing one, and the reverse.
    return waitUntil ([&] { return findCaptureDot (! capturing).has_value(); }, hangGuardMilliseconds);
}

void EditorDriver::play (const juce::AudioBuffer<float>& audio, testsupport::TransportPlayHead& transport, int blockSize)
{
    // The message loop runs now and then, as the host's message thread would between
    // audio callbacks.
    testsupport::playThrough (instance, audio, transport, blockSize, [] (int block)
    {
        // Blocks whose index is a multiple of 32 pump messages for 1 ms; at 512-sample blocks and
        // 48000 Hz that is about every 0.34 s of audio.
        if (block % 32 == 0)
            runMessageLoop (1);
    });
}

bool EditorDriver::capture (const juce::AudioBuffer<float>& audio, testsupport::TransportPlayHead& transport, int blockSize)
{
    // Rewinds before pressing so the capture covers the audio from 0 s. Requiring the idle dot
    // first makes a capture already running return false instead of being stopped by the first
    // press.
    transport.moveTo (0.0);

    if (! findCaptureDot (false).has_value() || ! pressCapture())
        return false;

    play (audio, transport, blockSize);
    return pressCapture();
}

bool EditorDriver::waitForPixels (juce::Colour colour, int atLeast, int timeoutMilliseconds)
{
    return waitUntil ([&] { return countPixels (grab(), colour) >= atLeast; }, timeoutMilliseconds);
}

bool EditorDriver::waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The condition is tested before the deadline is, so a condition already true returns true
    // even with a zero timeout.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        runMessageLoop (checkIntervalMilliseconds);
    }

    return true;
}
} // namespace pluginhost
