#pragma once

#include "PluginEditorWindow.h"
#include "X11Screen.h"

#include "support/TransportPlayHead.h"

#include <functional>
#include <optional>

namespace pluginhost
{
/** What a user does with the plug-in's editor outside ARA hosts, seen and done from the
    host: the editor's pixels on the screen, and the mouse and keys of the X server. The
    toolbar's capture button is found by the dot it draws; notes by their colour.
    Message thread.
*/
class EditorDriver
{
public:
    EditorDriver (juce::AudioPluginInstance& instance, PluginEditorWindow& window, X11Screen& screen);

    /** What the editor shows now. */
    juce::Image grab() const;

    /** Runs the message loop until the editor is up: its window on the screen, drawn (not
        all of one colour) and settled (the same picture twice in a row). The window comes up
        through the host's message loop, as late as a loaded machine makes it. Returns false
        when it was not up before the hang guard. */
    bool waitForEditor();

    /** The centre of the capture button's dot, in the editor's pixels, when the button
        shows the given state; empty when no such dot is there. */
    std::optional<juce::Point<int>> findCaptureDot (bool capturing) const;

    /** Clicks the capture button and waits until it shows the other state (at most the
        hang guard). */
    bool pressCapture();

    /** Plays the audio through the instance from the transport's position, block by
        block, while the transport plays; the host's message loop runs between blocks. */
    void play (const juce::AudioBuffer<float>& audio, testsupport::TransportPlayHead& transport, int blockSize);

    /** Capture pressed, the audio played from 0 s, capture pressed again. */
    bool capture (const juce::AudioBuffer<float>& audio, testsupport::TransportPlayHead& transport, int blockSize);

    /** Runs the message loop until the editor shows at least this many pixels of the
        colour, or the time is up; returns whether it does. */
    bool waitForPixels (juce::Colour colour, int atLeast, int timeoutMilliseconds);

    /** Runs the message loop until the condition holds or the time is up, looking again
        every checkIntervalMilliseconds (reading the screen takes a while). */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds);
    static constexpr int checkIntervalMilliseconds = 100;

    /** How long a wait for something the editor must show goes on: not an estimate of how
        long it takes (under a second for a window or a button, seconds for an analysis, far
        longer on a loaded machine) but a bound that only a hang reaches. */
    static constexpr int hangGuardMilliseconds = 10 * 60 * 1000;

    void click (juce::Point<int> inEditor) { screen.click (toScreen (inEditor)); }
    void drag (juce::Point<int> from, juce::Point<int> to) { screen.drag (toScreen (from), toScreen (to)); }
    void typeKey (unsigned long keySym, bool withCtrl) { screen.typeKey (keySym, withCtrl); }

    /** The toolbar's capture dot: idle, and while capturing. */
    static constexpr juce::uint32 idleDotColour = 0xff730000, capturingDotColour = 0xffff3a3a;

    /** Pixels of exactly that colour. */
    static int countPixels (const juce::Image& image, juce::Colour colour);

private:
    juce::Point<int> toScreen (juce::Point<int> inEditor) const;

    juce::AudioPluginInstance& instance;
    PluginEditorWindow& window;
    X11Screen& screen;
};

/** Runs the host's message loop for that long. */
void runMessageLoop (int milliseconds);

/** Calls visit with each pixel of that colour in the area of the image; with a tolerance,
    also those whose red, green and blue are at most that far from the colour's. */
void forEachPixelOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area,
                     const std::function<void (int x, int y)>& visit, int tolerance = 0);
} // namespace pluginhost
