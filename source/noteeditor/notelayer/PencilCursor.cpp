/*
 * Draws the pencil cursor into a transparent ARGB square of size pixels and wraps it as a mouse
 * cursor whose hot spot is the drawn tip. The body, lead, cap and sharpened edge are built as
 * paths around the origin pointing along +x, moved together by one transform, then filled and
 * stroked in layers.
 */
#include "noteeditor/notelayer/PencilCursor.h"

juce::Image PencilCursor::createImage()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // Built along the axis from the tip up to the right, then turned into place.
    const auto tip = juce::Point<float> ((float) hotSpotX, (float) hotSpotY);
    const auto length = 30.0f, halfWidth = 3.5f, pointLength = 7.0f, capLength = 5.0f;

    juce::Path body;
    body.startNewSubPath (0.0f, 0.0f);
    body.lineTo (pointLength, -halfWidth);
    body.lineTo (length, -halfWidth);
    body.lineTo (length, halfWidth);
    body.lineTo (pointLength, halfWidth);
    body.closeSubPath();

    juce::Path lead;
    lead.startNewSubPath (0.0f, 0.0f);
    lead.lineTo (pointLength * 0.4f, -halfWidth * 0.4f);
    lead.lineTo (pointLength * 0.4f, halfWidth * 0.4f);
    lead.closeSubPath();

    juce::Path cap;
    cap.addRectangle (length - capLength, -halfWidth, capLength, 2.0f * halfWidth);

    juce::Path sharpenedEdge;
    sharpenedEdge.startNewSubPath (pointLength, -halfWidth);
    sharpenedEdge.lineTo (pointLength, halfWidth);

    // Rotating by −π/4 in y-down screen space turns +x up and to the right; the 30-unit body then
    // ends near (25.2, 5.8), inside the 32-pixel image.
    const auto toPlace = juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f)
                             .translated (tip.x, tip.y);

    for (auto* path : { &body, &lead, &cap, &sharpenedEdge })
        path->applyTransform (toPlace);

    g.setColour (juce::Colours::white);
    g.fillPath (body);
    g.setColour (juce::Colour (0xff909090));
    g.fillPath (cap);
    g.setColour (juce::Colour (0xff202020));
    g.fillPath (lead);
    // The outline is stroked after the fills, so it lies on top of the cap and lead.
    g.strokePath (body, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered));
    g.strokePath (sharpenedEdge, juce::PathStrokeType (1.0f));
    return image;
}

juce::MouseCursor PencilCursor::create()
{
    return juce::MouseCursor (createImage(), hotSpotX, hotSpotY);
}
