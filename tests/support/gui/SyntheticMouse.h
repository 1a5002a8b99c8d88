#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** Drives a component's own mouse callbacks with synthesised events, as the framework
    would deliver them, without a window or a display: press, drags and release carry
    the buttons and keys held at the press (a release still names the released button),
    the press position and whether the pointer moved.

    Message thread only.
*/
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target) : component (target) {}

    static constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    static constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    static constexpr auto shift = juce::ModifierKeys::shiftModifier;
    static constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
    static constexpr auto alt = juce::ModifierKeys::altModifier;
    /** The keys that make a drag or the wheel over the timeline pan it. */
    static constexpr int pan = ctrl | shift;

    /** Presses at a point with the given buttons and keys (the left button unless told). */
    void press (juce::Point<float> at, int modifierFlags = left)
    {
        held = juce::ModifierKeys (modifierFlags);
        downPosition = at;
        moved = false;
        component.mouseDown (makeEvent (at, held));
    }

    /** Drags to a point; the keys may change while the buttons stay held. */
    void dragTo (juce::Point<float> at)
    {
        moved = moved || at != downPosition;
        component.mouseDrag (makeEvent (at, held));
    }

    void dragTo (juce::Point<float> at, int keyFlags)
    {
        held = juce::ModifierKeys (keyFlags | (held.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers));
        dragTo (at);
    }

    void release (juce::Point<float> at)
    {
        component.mouseUp (makeEvent (at, held));
        held = {};
    }

    void release() { release (lastPosition); }

    /** Press and release without moving. */
    void click (juce::Point<float> at, int modifierFlags = left)
    {
        press (at, modifierFlags);
        release (at);
    }

    /** Press, a drag through each point, release at the last. */
    void drag (juce::Point<float> from, std::initializer_list<juce::Point<float>> through, int modifierFlags = left)
    {
        press (from, modifierFlags);

        for (const auto point : through)
            dragTo (point);

        release();
    }

    void move (juce::Point<float> at, int keyFlags = 0)
    {
        component.mouseMove (makeEvent (at, juce::ModifierKeys (keyFlags)));
    }

    /** The event the component would receive at this point with these modifiers. */
    juce::MouseEvent makeEvent (juce::Point<float> at, juce::ModifierKeys mods)
    {
        lastPosition = at;
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, 1, moved };
    }

private:
    juce::Component& component;
    juce::ModifierKeys held;
    juce::Point<float> downPosition, lastPosition;
    bool moved = false;
};
} // namespace testsupport
