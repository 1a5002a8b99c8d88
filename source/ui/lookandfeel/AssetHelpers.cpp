/*
 * Recursively recolours an icon's shapes. It writes back a fill or stroke only when that fill or
 * stroke actually changed, and repaints only those shapes.
 */
#include "ui/lookandfeel/AssetHelpers.h"

namespace
{
bool recolour (juce::FillType& fill, juce::Colour colour)
{
    // Returns false for a gradient or image fill, a fully transparent one, or one already in the
    // colour, so untouched shapes are neither reset nor repainted.
    if (! fill.isColour() || fill.colour.isTransparent() || fill.colour == colour)
        return false;

    fill.setColour (colour);
    return true;
}
} // namespace

void AssetHelpers::ApplyToggleStyle (juce::Drawable& drawable, juce::Colour colour)
{
    for (auto* child : drawable.getChildren())
        if (auto* childDrawable = dynamic_cast<juce::Drawable*> (child))
            ApplyToggleStyle (*childDrawable, colour);

    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
    {
        auto fill = shape->getFill();
        auto stroke = shape->getStrokeFill();
        const auto fillChanged = recolour (fill, colour);
        const auto strokeChanged = recolour (stroke, colour);

        if (fillChanged)
            shape->setFill (fill);

        if (strokeChanged)
            shape->setStrokeFill (stroke);

        if (fillChanged || strokeChanged)
            shape->repaint();
    }
}
