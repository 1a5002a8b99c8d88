#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The note layer's "draw a note here" cursor: a white pencil with a dark outline,
    pointing to the lower left, its tip on the hot spot. Drawn in code.
*/
struct PencilCursor
{
    static constexpr int size = 32;
    static constexpr int hotSpotX = 4;
    static constexpr int hotSpotY = 27;

    /** The 32 × 32 picture. Any thread. */
    static juce::Image createImage();

    /** The cursor, with its hot spot at the tip. Message thread. */
    static juce::MouseCursor create();
};
