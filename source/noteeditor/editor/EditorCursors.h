#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's own mouse cursors, drawn in code at 32 × 32 pixels. Message thread. */
namespace EditorCursors
{
/** A plus sign in a circle; hot spot (12, 12), the circle's centre. */
juce::Image makeZoomImage();
juce::MouseCursor zoomCursor();

/** A left-right double arrow with a small marker in its middle; hot spot (16, 16). */
juce::Image makeLoopImage();
juce::MouseCursor loopCursor();
} // namespace EditorCursors
