/*
 * Paints text buttons and toggle buttons for ZernoLookAndFeel. Each button face starts from
 * getTintedFaceColour, which is the control background overlaid with an accent tint whose strength
 * follows hover and press. drawButtonBackground then uses the solid accent for toggled-on buttons
 * and greys out disabled ones. It draws a focus ring only for buttons named dialogButtonName or
 * carrying hasFocusProperty. Buttons named textButtonName stay unfilled until hovered or pressed.
 * drawToggleButton draws a checkbox, or a circle for radio-group members, and then its label to
 * the right.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
// Text style is recognised only by the component name, so renaming a button changes how it is
// painted.
bool isTextStyle (const juce::Component& button)
{
    return button.getName() == ZernoLookAndFeel::textButtonName;
}

/** An opaque grey at the colour's brightness, held within [low, high]. */
juce::Colour greyOfBrightness (juce::Colour colour, float low, float high)
{
    // The brightness is clamped before the grey is built. For example, brightness 0.9 with the
    // range [0.2, 0.7] gives a 0.7 grey.
    return juce::Colour::greyLevel (juce::jlimit (low, high, colour.getBrightness()));
}

juce::Colour getFocusRingColour (juce::Button& button)
{
    // A missing property converts to false, so the ring depends only on the dialog name in that
    // case.
    const auto wantsRing = button.getName() == ZernoLookAndFeel::dialogButtonName
                           || static_cast<bool> (button.getProperties()[ZernoLookAndFeel::hasFocusProperty]);

    // The ring needs the button itself, not a child, to hold focus. Otherwise the colour is fully
    // transparent, so callers can stroke it without a check.
    if (wantsRing && button.isEnabled() && button.hasKeyboardFocus (false))
        return button.findColour (ZernoLookAndFeel::focusOutlineColourId);

    return juce::Colours::transparentBlack;
}

bool sitsInChoiceProperty (const juce::Component& toggle)
{
    auto* parent = toggle.getParentComponent();
    // Only the direct parent is tested, not further ancestors.
    return dynamic_cast<juce::BooleanPropertyComponent*> (parent) != nullptr
           || dynamic_cast<juce::MultiChoicePropertyComponent*> (parent) != nullptr;
}
} // namespace

juce::Colour ZernoLookAndFeel::getTintedFaceColour (juce::Component& component, bool isHighlighted, bool isDown)
{
    // Pressed takes priority over hovered, so a pressed face gets the weakest tint (0.04), lighter
    // than at rest (0.08).
    const auto level = isDown ? 0.04f : (isHighlighted ? 0.16f : 0.08f);
    const auto tint = component.isEnabled() ? component.findColour (accentColourId).withAlpha (level)
                                            : juce::Colour (0xff808080).withAlpha (0.3f);
    return component.findColour (controlBackgroundColourId).overlaidWith (tint);
}

void ZernoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isHighlighted, bool isDown)
{
    // Square corners apply to buttons anywhere inside a PropertyComponent.
    const auto cornerSize = button.findParentComponentOfClass<juce::PropertyComponent>() != nullptr ? 0.0f : 4.0f;
    const auto bounds = button.getLocalBounds().toFloat();
    const auto textStyle = isTextStyle (button);

    auto face = getTintedFaceColour (button, isHighlighted, isDown);

    // Text-style buttons keep the tinted face even when toggled on.
    if (button.getToggleState() && ! textStyle)
        face = button.findColour (accentColourId);

    auto ring = getFocusRingColour (button);

    // Being disabled overrides toggle and focus: the face becomes an opaque grey within [0.2, 0.7]
    // brightness, and the ring disappears.
    if (! button.isEnabled())
    {
        face = greyOfBrightness (face, 0.2f, 0.7f);
        ring = juce::Colours::transparentBlack;
    }

    const auto fillFace = isHighlighted || isDown || ! textStyle;
    g.setColour (face);

    // Stand-alone buttons take the simple rounded-rectangle path and return early.
    if (! button.isConnectedOnLeft() && ! button.isConnectedOnRight())
    {
        if (fillFace)
            g.fillRoundedRectangle (bounds, cornerSize);

        // Text-style buttons stroke the ring only when hasFocusOutline() is set. All other buttons
        // always stroke it, and it may be transparent.
        if (! (textStyle && ! button.hasFocusOutline()))
        {
            g.setColour (ring);
            g.drawRoundedRectangle (bounds, cornerSize, 2.0f);
        }

        return;
    }

    juce::Path outline;
    // Each corner is rounded only when its side is not connected. For example, a button connected
    // on the right rounds just its two left corners.
    outline.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                 cornerSize, cornerSize,
                                 ! button.isConnectedOnLeft(), ! button.isConnectedOnRight(),
                                 ! button.isConnectedOnLeft(), ! button.isConnectedOnRight());

    if (fillFace)
        g.fillPath (outline);

    // Connected buttons always stroke the ring, with no text-style test.
    g.setColour (ring);
    g.strokePath (outline, juce::PathStrokeType (2.0f));
}

// The font height is 60% of the button height, capped at 16. A 20 px button gets 12, and anything
// from 27 px up gets 16.
juce::Font ZernoLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Fonts of this framework version already use the legacy metrics.
    return juce::Font (buttonTypeface).withHeight (juce::jmin (16.0f, 0.6f * (float) buttonHeight));
}

void ZernoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    const auto base = button.findColour (juce::TextButton::buttonOnColourId);
    auto colour = base;

    if (! button.isEnabled())
    {
        // The grey level is the mean of the three channels (their sum divided by 3 × 255), then
        // darkened.
        const auto level = (float) (base.getRed() + base.getGreen() + base.getBlue()) / 765.0f;
        colour = juce::Colour::greyLevel (level).darker (0.3f);
    }
    else if (button.getToggleState())
    {
        // Filled toggled-on buttons use the control background for text so it contrasts with the
        // accent face.
        colour = isTextStyle (button) ? base.darker (0.4f) : button.findColour (controlBackgroundColourId);
    }

    g.setColour (colour);

    // The insets are a tenth of the width and a sixth of the height, each capped at 3 px. A 12 px
    // tall button gets insetY 2, and jmax keeps tiny areas from going negative.
    const auto insetX = juce::jmin (button.getWidth() / 10, 3);
    const auto insetY = juce::jmin (button.getHeight() / 6, 3);
    const juce::Rectangle<int> area (insetX, insetY,
                                     juce::jmax (0, button.getWidth() - 2 * insetX),
                                     juce::jmax (0, button.getHeight() - 2 * insetY));
    g.drawFittedText (button.getButtonText().toUpperCase(), area, juce::Justification::centred, 3);
}

void ZernoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    const auto enabled = button.isEnabled();

    // The layer is closed at the end of the method, so no early return may be placed before that.
    if (! enabled)
        g.beginTransparencyLayer (0.5f);

    const auto inChoiceProperty = sitsInChoiceProperty (button);
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Inside a boolean or multi-choice property, the box is a fixed 25 px. Otherwise it is as tall
    // as the button.
    const auto boxSize = inChoiceProperty ? 25 : height;
    const auto hasText = button.getButtonText().isNotEmpty();
    // With text, the box column is at most a third of the width. Without text, the box is centred
    // across the whole width.
    const auto column = hasText ? juce::jmin (width / 3, boxSize, width) : width;

    // The box is inset 4 px on each side. For example, height 24 and column 24 give a 16 px box at
    // (4, 4).
    const auto side = (float) juce::jmax (0, boxSize - 8);
    const auto boxX = (float) ((column - boxSize) / 2 + 4);
    const auto boxY = (float) ((height - boxSize) / 2 + 4);
    const auto inRadioGroup = button.getRadioGroupId() != 0;
    const auto outlineColour = button.findColour (juce::ToggleButton::tickDisabledColourId);

    g.setColour (getTintedFaceColour (button, isHighlighted, isDown));

    if (inRadioGroup)
    {
        const auto circle = juce::Rectangle<float> (boxX + 2.0f, boxY + 2.0f, juce::jmax (0.0f, side - 4.0f), juce::jmax (0.0f, side - 4.0f));
        g.fillEllipse (circle);
        g.setColour (outlineColour);
        g.drawEllipse (circle, 1.0f);
    }
    else
    {
        const juce::Rectangle<float> box (boxX, boxY, side, side);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (outlineColour);
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    if (button.getToggleState())
    {
        const auto accent = button.findColour (accentColourId);
        g.setColour (enabled ? accent : accent.overlaidWith (juce::Colour (0xff808080).withAlpha (0.8f)));

        if (inRadioGroup)
        {
            // The dot is side − 8 at offset 4, so it sits 2 px inside the circle drawn at offset 2
            // with size side − 4.
            const auto dot = juce::jmax (0.0f, side - 8.0f);
            g.fillEllipse (boxX + 4.0f, boxY + 4.0f, dot, dot);
        }
        else
        {
            const auto tickSide = juce::jmax (0.0f, side - 4.0f);
            const auto tick = getTickShape (0.75f);

            // Boxes too small to hold a tick skip it.
            if (tickSide > 0.0f && ! tick.isEmpty())
                g.fillPath (tick, tick.getTransformToScaleToFit ({ boxX + 2.0f, boxY + 2.0f, tickSide, tickSide }, false));
        }
    }

    if (hasText)
    {
        g.setFont (juce::jmin (15.0f, 0.75f * (float) height));

        if (inChoiceProperty)
            g.setColour (button.findColour (accentColourId));
        else
            g.setColour (button.findColour (juce::Label::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f));

        // The text starts 5 px after the box column, or less when the button has less room left.
        const auto textX = column + juce::jmin (5, width - column);
        g.drawFittedText (button.getButtonText(), textX, 0, width - textX, height,
                          juce::Justification::centredLeft, 2);
    }

    if (! enabled)
        g.endTransparencyLayer();
}
