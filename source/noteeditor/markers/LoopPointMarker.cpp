/*
 * Builds and paints the loop handle's flag shape. updatePath traces a rectangle whose bottom edge
 * narrows to a point at its centre. paint fills the outer path in black, then an inset copy in the
 * loop colour, so a thin black rim is left around it.
 */
#include "noteeditor/markers/LoopPointMarker.h"

LoopPointMarker::LoopPointMarker (juce::Colour fillColour, LoopMarkerEventCallback& eventCallback)
    : BaseMarker (eventCallback), colour (fillColour)
{
}

void LoopPointMarker::updatePath (juce::Rectangle<float> bounds, juce::Path& path)
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    path.clear();
    path.startNewSubPath (x, y);
    path.lineTo (x + w, y);
    path.lineTo (x + w, y + h - tipHeight);
    path.lineTo (x + w / 2.0f, y + h);
    path.lineTo (x, y + h - tipHeight);
    path.closeSubPath();
}

void LoopPointMarker::resized()
{
    BaseMarker::resized();
    updatePath ({ 0.5f, 0.5f, (float) std::max (getWidth() - 1, 0), (float) std::max (getHeight() - 1, 0) }, innerShape);
}

void LoopPointMarker::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillPath (shape);
    g.setColour (colour);
    g.fillPath (innerShape);
}
