/*
 * Wraps one Xlib display connection. grab copies a rectangle of the root window pixel by pixel
 * into a framework image, and the input methods inject pointer and key events through XTEST. Each
 * injected event goes through sync, which flushes it to the server with XSync and then runs the
 * settle callback, so click, drag and typeKey deliver one event at a time. The input methods use
 * the display without checking it, so callers should consult isUsable first.
 */
#include "X11Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pluginhost
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

/** The channel value of a pixel under an X colour mask. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // A colour with no bits in the mask reads as 0.
    if (mask == 0)
        return 0;

    // Shifts to the mask's lowest set bit, then scales the field to 0 to 255: for mask 0xf800 the
    // shift is 11 and the maximum 31, so a field of 31 gives 255 and 16 gives 131.
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

X11Screen::X11Screen (std::function<void()> settleAfterInput)
    : settle (std::move (settleAfterInput))
{
    display = XOpenDisplay (nullptr);

    if (display != nullptr)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // XTestQueryExtension returns nonzero when the server has the extension.
        hasTestExtension = XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor) != 0;
    }
}

X11Screen::~X11Screen()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

juce::Image X11Screen::grab (juce::Rectangle<int> area) const
{
    if (display == nullptr || area.isEmpty())
        return {};

    auto* d = asDisplay (display);
    // Coordinates are in the root window, so the grab shows whatever is on screen there, including
    // any window covering the editor.
    auto* image = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    // Every pixel is written opaque, since the colour is built from red, green and blue alone.
    juce::Image result (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (image, x, y);
            pixels.setPixelColour (x, y, juce::Colour (channel (p, image->red_mask), channel (p, image->green_mask),
                                                       channel (p, image->blue_mask)));
        }
    }

    // The X image is freed only after all its pixels are copied.
    XDestroyImage (image);
    return result;
}

void X11Screen::moveTo (juce::Point<int> at)
{
    // Screen -1 moves the pointer on the current screen.
    XTestFakeMotionEvent (asDisplay (display), -1, at.x, at.y, CurrentTime);
    sync();
}

void X11Screen::click (juce::Point<int> at)
{
    moveTo (at);
    button (true);
    button (false);
}

void X11Screen::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    button (true);

    // Integer steps toward the end: from (0, 0) to (80, 40) in 8 steps the first move is to (10,
    // 5), and the last lands exactly on the end.
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    button (false);
}

void X11Screen::typeKey (unsigned long keySym, bool withCtrl)
{
    if (withCtrl)
        key (XK_Control_L, true);

    key (keySym, true);
    key (keySym, false);

    if (withCtrl)
        key (XK_Control_L, false);
}

void X11Screen::button (bool down)
{
    // Button 1 is the left button.
    XTestFakeButtonEvent (asDisplay (display), 1, down ? True : False, CurrentTime);
    sync();
}

void X11Screen::key (unsigned long keySym, bool down)
{
    auto* d = asDisplay (display);
    // The keysym is mapped to a keycode of the server's current keymap before the event is sent.
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, (KeySym) keySym), down ? True : False, CurrentTime);
    sync();
}

void X11Screen::sync() const
{
    XSync (asDisplay (display), False);

    if (settle)
        settle();
}
} // namespace pluginhost
