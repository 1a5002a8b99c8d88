#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ViewModel;

/** The pan gesture of the ruler and the track rows: ctrl+shift (without alt) or the middle
    button drags the visible time range like a grabbed sheet. It also holds the view's
    following while a mouse button is down.

    A plain value held by its owner, which forwards its mouse callbacks. Message thread.
*/
class PanDragHelper
{
public:
    /** Both are borrowed and must outlive the helper. */
    PanDragHelper (juce::Component& owner, ViewModel& viewModel);

    /** Whether the event's keys or buttons make the pan gesture. */
    static bool isPanGesture (const juce::ModifierKeys& modifiers) noexcept;

    /** Sets the dragging-hand cursor while the gesture is held; true then. */
    bool mouseMove (const juce::MouseEvent&);

    /** Holds following for any button; a left press with the gesture starts a pan. */
    void mouseDown (const juce::MouseEvent&);

    /** Moves the visible range while panning; returns whether a pan runs. */
    bool mouseDrag (const juce::MouseEvent&);

    /** Releases following; true when a pan ended. */
    bool mouseUp (const juce::MouseEvent&);

    bool isDragging() const noexcept { return dragging; }

private:
    juce::Component& owner;
    ViewModel& viewModel;
    double startTime = 0.0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanDragHelper)
};
