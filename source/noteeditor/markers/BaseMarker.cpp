/*
 * Passes a marker's mouse events to its owner's callback and keeps the marker's hit area equal to
 * its drawn outline.
 */
#include "noteeditor/markers/BaseMarker.h"

BaseMarker::BaseMarker (LoopMarkerEventCallback& eventCallback)
    : callback (eventCallback)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

bool BaseMarker::hitTest (int x, int y)
{
    // Only points inside the outline count as hits, so clicks beside the shape go to the
    // components behind it.
    return shape.contains ((float) x, (float) y);
}

void BaseMarker::resized()
{
    // The shape is rebuilt by the subclass's updatePath on each resize.
    updatePath (getLocalBounds().toFloat(), shape);
}

void BaseMarker::mouseDown (const juce::MouseEvent& event)
{
    // Events reach the callback only while the marker is enabled.
    if (isEnabled())
        callback.markerMouseDown (*this, event);
}

void BaseMarker::mouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled())
        callback.markerMouseDrag (*this, event);
}

void BaseMarker::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled())
        callback.markerMouseUp (*this, event);
}

void BaseMarker::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isEnabled())
        callback.markerDoubleClick (*this, event);
}
