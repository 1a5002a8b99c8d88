#pragma once

#include "noteeditor/markers/BaseMarker.h"

/** The bar between the loop handles; dragging it moves the whole loop. Message thread.
*/
class LoopCenterMarker : public BaseMarker
{
public:
    LoopCenterMarker (juce::Colour colour, LoopMarkerEventCallback& callback);

    void updatePath (juce::Rectangle<float> bounds, juce::Path& path) override;
    void paint (juce::Graphics& g) override;

    juce::Rectangle<float> getBarBounds() const noexcept { return barBounds; }

    /** How much shorter than the component the bar is drawn, besides its one-pixel margins. */
    int inset = 6;

private:
    juce::Colour colour;
    juce::Rectangle<float> barBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopCenterMarker)
};
