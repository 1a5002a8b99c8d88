#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ViewModel;

/** What the rows of the workspaces that show blocks of audio on the song timeline (host
    regions, captured clips) share: where a block lies in pixels, how the row's drawing
    follows the visible range, and the colours a block is drawn in. Message thread.
*/
namespace TimelineBlocks
{
/** The rectangle a block from start to end seconds is painted into, in whole pixels on the
    timeline (the row's drawing is shifted to the visible start); empty when the block is
    narrower than a pixel or the view has no length.
*/
juce::Rectangle<int> getArea (double start, double end, int rowWidth, int rowHeight, double visibleLength);

/** Runs paintBlocks with the drawing shifted left to the view's visible start, so that
    areas from getArea land where they show; nothing while the view has no length.
*/
void paintShifted (juce::Graphics& g, int rowWidth, const ViewModel& viewModel, const std::function<void()>& paintBlocks);

/** The time under x in a row of that width; 0 when the row has no width. */
double timeAtX (double x, int rowWidth, const ViewModel& viewModel);

/** A selected block's fill: the HSB brightness raised by a fifth, at most full, opaque. */
juce::Colour selectedFill (juce::Colour fill);

/** The waveform's colour over a block's fill: the fill nearly halved. */
juce::Colour waveformColour (juce::Colour fill);
} // namespace TimelineBlocks
