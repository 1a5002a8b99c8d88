/*
 * Draws the loop's centre bar as a filled rectangle that is also its hit area; it shows a hand
 * cursor in place of the base's resize cursor.
 */
#include "noteeditor/markers/LoopCenterMarker.h"

LoopCenterMarker::LoopCenterMarker (juce::Colour fillColour, LoopMarkerEventCallback& eventCallback)
    : BaseMarker (eventCallback), colour (fillColour)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // A starting size only; the owner's bounds replace it, and resized then builds the path.
    setSize (100, 100);
}

void LoopCenterMarker::updatePath (juce::Rectangle<float> bounds, juce::Path& path)
{
    // Never negative: a component shorter than the inset gets an empty bar.
    const auto height = std::max (std::min ((float) (getHeight() - inset - 2), bounds.getHeight() - 2.0f), 0.0f);
    barBounds = { bounds.getX(), bounds.getY() + 1.0f, std::max (bounds.getWidth(), 0.0f), height };
    path.clear();
    path.addRectangle (barBounds);
}

void LoopCenterMarker::paint (juce::Graphics& g)
{
    // Nothing is drawn at zero width.
    if (getWidth() == 0)
        return;

    g.setColour (colour);
    g.fillPath (shape);
}
