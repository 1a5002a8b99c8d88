#pragma once

#include "noteeditor/markers/BaseMarker.h"

/** A loop handle: a flag with a point at its bottom centre, filled in the loop colour
    inside a thin black outline. Message thread.
*/
class LoopPointMarker : public BaseMarker
{
public:
    LoopPointMarker (juce::Colour colour, LoopMarkerEventCallback& callback);

    void updatePath (juce::Rectangle<float> bounds, juce::Path& path) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** Height of the pointed tip below the straight sides, in pixels. */
    static constexpr float tipHeight = 6.0f;

private:
    juce::Path innerShape;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPointMarker)
};
