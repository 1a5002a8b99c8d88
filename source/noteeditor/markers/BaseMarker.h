#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A draggable shape of the loop markers: its path is both what it draws and where it
    catches the mouse, and its mouse events go to the owning container. Message thread.
*/
class BaseMarker : public juce::Component
{
public:
    /** Receives the mouse events of the markers it owns. */
    class LoopMarkerEventCallback
    {
    public:
        virtual ~LoopMarkerEventCallback() = default;

        virtual void markerMouseDown (BaseMarker& marker, const juce::MouseEvent& event) = 0;
        virtual void markerMouseDrag (BaseMarker& marker, const juce::MouseEvent& event) = 0;
        virtual void markerMouseUp (BaseMarker& marker, const juce::MouseEvent& event) = 0;
        virtual void markerDoubleClick (BaseMarker& marker, const juce::MouseEvent& event) = 0;
    };

    /** The callback is borrowed; it owns the marker. */
    explicit BaseMarker (LoopMarkerEventCallback& callback);

    /** Builds the marker's outline for the given bounds into path. */
    virtual void updatePath (juce::Rectangle<float> bounds, juce::Path& path) = 0;

    bool hitTest (int x, int y) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    const juce::Path& getShape() const noexcept { return shape; }

protected:
    LoopMarkerEventCallback& callback;
    juce::Path shape;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseMarker)
};
