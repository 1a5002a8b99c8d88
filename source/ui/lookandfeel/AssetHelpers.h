#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Helpers for the icons compiled into the module. */
struct AssetHelpers
{
    /** Recolours every plain-colour fill and stroke of the drawable's shapes, children
        first, to the colour (alpha included). Gradients, images and fully transparent
        fills (an SVG's fill="none") are left as they are. Message thread.
    */
    static void ApplyToggleStyle (juce::Drawable& drawable, juce::Colour colour);
};
