/*
 * Shared geometry and colours for timeline rows. Blocks are placed in full-timeline pixels
 * proportional to their seconds; paintShifted then translates the drawing by the visible start,
 * and timeAtX inverts both steps for mouse positions.
 */
#include "ui/timeline/TimelineBlocks.h"

#include "noteeditor/viewmodel/ViewModel.h"

#include <algorithm>

namespace TimelineBlocks
{
juce::Rectangle<int> getArea (double start, double end, int rowWidth, int rowHeight, double visibleLength)
{
    // A view that was never given a length would turn every block into an infinity.
    if (visibleLength <= 0.0)
        return {};

    // Example: rowWidth 800, visibleLength 10, start 2.5, end 3.0 give left 200 and right 240,
    // hence the rectangle (200, 0, 40, rowHeight).
    const auto left = rowWidth * start / visibleLength;
    const auto right = rowWidth * end / visibleLength;
    // The casts truncate toward zero, so a block 0.7 px wide has width 0 and is skipped; a
    // reversed block is clamped to width 0.
    return { (int) left, 0, std::max ((int) (right - left), 0), rowHeight };
}

void paintShifted (juce::Graphics& g, int rowWidth, const ViewModel& viewModel, const std::function<void()>& paintBlocks)
{
    const auto visibleLength = viewModel.visibleLength;

    if (visibleLength <= 0.0)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // With rowWidth 800, visibleLength 10 and a visible start of 5 s, the shift is -400 px, so a
    // block starting at 5 s (left 400) is drawn at x 0. The saved state undoes the shift after
    // paintBlocks.
    g.addTransform (juce::AffineTransform::translation ((float) (-rowWidth * viewModel.getVisibleTimeRange().getStart() / visibleLength), 0.0f));
    paintBlocks();
}

double timeAtX (double x, int rowWidth, const ViewModel& viewModel)
{
    if (rowWidth == 0)
        return 0.0;

    // The inverse of getArea plus the shift: x 200 in an 800 px row with length 10 and start 5 is
    // 2.5 + 5 = 7.5 s.
    return x * viewModel.visibleLength / rowWidth + viewModel.getVisibleTimeRange().getStart();
}

juce::Colour selectedFill (juce::Colour fill)
{
    // Brightness 0.9 becomes 1.08 and is clamped to 1.0; the alpha is always made fully opaque.
    return { fill.getHue(), fill.getSaturation(), std::min (fill.getBrightness() * 1.2f, 1.0f), 1.0f };
}

juce::Colour waveformColour (juce::Colour fill)
{
    return fill.darker (0.99f);
}
} // namespace TimelineBlocks
