#include "noteeditor/editor/EditorCursors.h"

namespace
{
constexpr int cursorSize = 32;
const juce::Colour outlineColour { 0xff202020 };

/** Draws a shape filled white with a dark outline, so it shows on light and dark backgrounds. */
juce::Image drawOutlined (const juce::Path& shape, float outlineWidth)
{
    juce::Image image (juce::Image::ARGB, cursorSize, cursorSize, true);
    juce::Graphics g (image);
    g.setColour (outlineColour);
    g.strokePath (shape, juce::PathStrokeType (outlineWidth, juce::PathStrokeType::mitered));
    g.setColour (juce::Colours::white);
    g.fillPath (shape);
    return image;
}
} // namespace

namespace EditorCursors
{
juce::Image makeZoomImage()
{
    constexpr float cx = 12.0f, cy = 12.0f;

    juce::Image image (juce::Image::ARGB, cursorSize, cursorSize, true);
    juce::Graphics g (image);

    // A lens with a handle towards the lower right, the plus sign at the hot spot.
    juce::Path handle;
    handle.addLineSegment ({ cx + 7.0f, cy + 7.0f, cx + 17.0f, cy + 17.0f }, 4.0f);
    g.setColour (outlineColour);
    g.strokePath (handle, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colours::white);
    g.fillPath (handle);

    const juce::Rectangle<float> lens { cx - 9.5f, cy - 9.5f, 19.0f, 19.0f };
    g.setColour (outlineColour);
    g.drawEllipse (lens, 4.0f);
    g.setColour (juce::Colours::white);
    g.drawEllipse (lens, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.fillEllipse (lens.reduced (1.5f));

    juce::Path plus;
    plus.addRectangle (cx - 5.0f, cy - 1.0f, 10.0f, 2.0f);
    plus.addRectangle (cx - 1.0f, cy - 5.0f, 2.0f, 10.0f);
    g.setColour (outlineColour);
    g.fillPath (plus);
    return image;
}

juce::MouseCursor zoomCursor()
{
    return { makeZoomImage(), 12, 12 };
}

juce::Image makeLoopImage()
{
    // Arrow heads at both ends of a bar through the middle row.
    juce::Path arrow;
    arrow.startNewSubPath (2.0f, 16.0f);
    arrow.lineTo (9.0f, 9.0f);
    arrow.lineTo (9.0f, 14.0f);
    arrow.lineTo (23.0f, 14.0f);
    arrow.lineTo (23.0f, 9.0f);
    arrow.lineTo (30.0f, 16.0f);
    arrow.lineTo (23.0f, 23.0f);
    arrow.lineTo (23.0f, 18.0f);
    arrow.lineTo (9.0f, 18.0f);
    arrow.lineTo (9.0f, 23.0f);
    arrow.closeSubPath();

    auto image = drawOutlined (arrow, 2.0f);
    juce::Graphics g (image);
    g.setColour (outlineColour);
    g.fillRect (15, 11, 2, 10);
    return image;
}

juce::MouseCursor loopCursor()
{
    return { makeLoopImage(), 16, 16 };
}
} // namespace EditorCursors
