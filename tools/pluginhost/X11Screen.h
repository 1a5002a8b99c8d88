#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace pluginhost
{
/** The X server's screen as a user meets it: what it shows, and a real pointer and
    keyboard (through the XTEST extension). A plug-in's editor lives in its own module
    with its own copy of the framework, so a host reaches it only this way.

    Each input step runs `settle` afterwards, which should run the host's message loop so
    that the plug-in handles the event before the next one comes. Message thread.
*/
class X11Screen
{
public:
    explicit X11Screen (std::function<void()> settle);
    ~X11Screen();

    /** Whether the display opened and has the XTEST extension. */
    bool isUsable() const noexcept { return display != nullptr && hasTestExtension; }

    /** What the screen shows in that area. */
    juce::Image grab (juce::Rectangle<int> screenArea) const;

    void moveTo (juce::Point<int> screenPosition);
    void click (juce::Point<int> screenPosition);

    /** Presses the left button, moves in steps to the end and releases there. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);

    /** Presses and releases a key (an X keysym, such as XK_z), with Ctrl held when asked. */
    void typeKey (unsigned long keySym, bool withCtrl);

private:
    void button (bool down);
    void key (unsigned long keySym, bool down);
    void sync() const;

    void* display = nullptr;
    bool hasTestExtension = false;
    std::function<void()> settle;

    JUCE_DECLARE_NON_COPYABLE (X11Screen)
};
} // namespace pluginhost
