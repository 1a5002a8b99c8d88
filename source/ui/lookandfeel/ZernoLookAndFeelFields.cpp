/*
 * Paints text editors, combo boxes, labels and rotary and linear sliders for ZernoLookAndFeel.
 * Text editors and combo boxes share drawFieldOutline, which strokes a 1 px rounded border. The
 * border uses the focus outline colour while the field itself holds keyboard focus, and the
 * combo-box outline colour otherwise. Editors 25 px or taller get a bottom rule instead of a
 * border. drawTextEditorOutline is empty, so fillTextEditorBackground supplies every edge of an
 * editor. Disabled rotary sliders switch to opaque greys, while disabled labels and linear sliders
 * halve their alpha.
 */
#include "ui/lookandfeel/ZernoLookAndFeel.h"

namespace
{
/** The thin outline that text editors and combo boxes share: gold while the component
    itself holds the keyboard focus, else its combo-box outline colour. */
void drawFieldOutline (juce::Graphics& g, juce::Component& field, float cornerSize)
{
    // A disabled field never shows the focus colour, even when it holds focus.
    const auto focused = field.isEnabled() && field.hasKeyboardFocus (false);
    g.setColour (field.findColour (focused ? (int) ZernoLookAndFeel::focusOutlineColourId
                                           : (int) juce::ComboBox::outlineColourId));

    // The half-pixel inset puts the 1 px stroke on whole pixels. The jmax calls stop zero-size
    // fields from producing negative sizes.
    const juce::Rectangle<float> area (0.5f, 0.5f,
                                       juce::jmax (0.0f, (float) field.getWidth() - 1.0f),
                                       juce::jmax (0.0f, (float) field.getHeight() - 1.0f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

/** An opaque grey at the colour's brightness, at most 0.7. */
juce::Colour disabledGrey (juce::Colour colour)
{
    return juce::Colour::greyLevel (juce::jmin (0.7f, colour.getBrightness()));
}
} // namespace

void ZernoLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);

    // Disabled or read-only editors get only the fill, with no outline or rule.
    if (! editor.isEnabled() || editor.isReadOnly())
        return;

    // Short editors get a square full outline. Taller ones get a rule along the bottom: 2 px in
    // the focus colour when the editor or any child has focus, otherwise 1 px slightly brighter
    // than the field background.
    if (height < 25)
    {
        drawFieldOutline (g, editor, 0.0f);
    }
    else if (editor.hasKeyboardFocus (true))
    {
        g.setColour (editor.findColour (focusOutlineColourId));
        g.fillRect (0, height - 2, width, 2);
    }
    else
    {
        g.setColour (editor.findColour (fieldBackgroundColourId).brighter (0.1f));
        g.fillRect (0, height - 1, width, 1);
    }
}

// Kept empty on purpose: all editor edges are painted by fillTextEditorBackground.
void ZernoLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void ZernoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Combo boxes inside a ChoicePropertyComponent get square corners so they sit flush in the
    // property row.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    drawFieldOutline (g, box, cornerSize);

    // Integer division puts the arrow's centre line on a whole pixel. For example, height 23 gives
    // 11.
    const auto middle = (float) (height / 2);
    juce::Path arrow;
    // The chevron is 14 px wide and 5 px deep, and spans from 27 px to 13 px in from the right
    // edge.
    arrow.startNewSubPath ((float) width - 27.0f, middle - 2.0f);
    arrow.lineTo ((float) width - 20.0f, middle + 3.0f);
    arrow.lineTo ((float) width - 13.0f, middle - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ZernoLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    // While the label is being edited, its text is left to the editor. Only the outline is drawn,
    // and only when the label is enabled.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        // The line count is how many font heights fit in the text area, with at least 1. For
        // example, a 40 px area with a 14 px font allows 2 lines.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void ZernoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A 10 px margin is removed on every side before the dial is sized.
    const auto w = (float) juce::jmax (0, width - 20);
    const auto h = (float) juce::jmax (0, height - 20);
    const auto centreX = (float) (x + 10) + w / 2.0f;
    const auto centreY = (float) (y + 10) + h / 2.0f;

    // The arc runs half a line width inside the outer radius. For example, a 120×120 slider gives
    // w = h = 100, an outer radius of 50, a line width of 8 and an arc radius of 46.
    const auto outerRadius = juce::jmin (w, h) / 2.0f;
    const auto lineWidth = juce::jmin (outerRadius / 2.0f, 8.0f);
    const auto arcRadius = outerRadius - lineWidth / 2.0f;
    // The arc stroke is 2 px below a width of 60 px and 5 px from there up.
    const auto thickness = width >= 60 ? 5.0f : 2.0f;
    const auto enabled = slider.isEnabled();

    auto valueColour = slider.findColour (juce::Slider::rotarySliderFillColourId);
    auto knobBase = slider.findColour (juce::Slider::rotarySliderOutlineColourId);

    if (! enabled)
    {
        valueColour = disabledGrey (valueColour);
        knobBase = disabledGrey (knobBase);
    }

    const juce::PathStrokeType arcStroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path ring;
    // The full-range track is always drawn, but the value arc is drawn over it only when the
    // slider is enabled.
    ring.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff555555));
    g.strokePath (ring, arcStroke);

    // sliderPos, a proportion from 0 to 1, is interpolated across the rotary range. For example,
    // 0.5 lands midway between the start and end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (enabled)
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (valueColour);
        g.strokePath (valueArc, arcStroke);
    }

    // The knob radius is 75% of the arc radius, for example 34.5 px for an arc radius of 46.
    const auto knobRadius = 0.75f * arcRadius;
    const auto knob = juce::Rectangle<float> (2.0f * knobRadius, 2.0f * knobRadius).withCentre ({ centreX, centreY });
    g.setColour (knobBase.darker (0.1f));
    g.fillEllipse (knob);
    g.setColour (juce::Colours::black);
    g.drawEllipse (knob, 1.0f);

    // Angle 0 points straight up.
    const auto dx = std::sin (angle);
    // dy is negated because screen y grows downward.
    const auto dy = -std::cos (angle);
    g.setColour (knobBase.brighter (0.4f));
    // The pointer runs from 30% to 100% of the knob radius, and its width is capped at 3 px.
    g.drawLine (centreX + 0.3f * knobRadius * dx, centreY + 0.3f * knobRadius * dy,
                centreX + knobRadius * dx, centreY + knobRadius * dy,
                juce::jmin (thickness, 3.0f));
}

void ZernoLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) width;
    const auto fh = (float) height;
    const auto horizontal = slider.isHorizontal();
    const auto track = slider.findColour (juce::Slider::trackColourId);

    // Bar style returns before any track or thumb is drawn. Horizontal bars fill from x to
    // sliderPos, and vertical bars fill from sliderPos down to the bottom.
    if (slider.isBar())
    {
        g.setColour (track);
        g.fillRect (horizontal ? juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                               : juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));
        return;
    }

    const auto alpha = slider.isEnabled() ? 1.0f : 0.5f;
    const auto isTwoValue = style == juce::Slider::TwoValueVertical || style == juce::Slider::TwoValueHorizontal;
    const auto isThreeValue = style == juce::Slider::ThreeValueVertical || style == juce::Slider::ThreeValueHorizontal;
    // The track is a quarter of the cross-axis size, capped at 6 px. For example, a 16 px tall
    // horizontal slider gets a 4 px track.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? fh * 0.25f : fw * 0.25f);
    const juce::PathStrokeType trackStroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Horizontal tracks run left to right through the middle. Vertical tracks run from bottom to
    // top.
    const juce::Point<float> startPoint (horizontal ? fx : fx + fw * 0.5f, horizontal ? fy + fh * 0.5f : fy + fh);
    const juce::Point<float> endPoint (horizontal ? fx + fw : startPoint.x, horizontal ? startPoint.y : fy);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (track.darker (0.9f));
    g.strokePath (backgroundTrack, trackStroke);

    const auto across = [&] (float along)
    {
        return horizontal ? juce::Point<float> (along, fh * 0.5f) : juce::Point<float> (fw * 0.5f, along);
    };

    juce::Point<float> minPoint, maxPoint, thumbPoint;

    // Multi-value styles take their min, thumb and max points from the supplied positions.
    // Single-value styles fill from the track start to sliderPos.
    if (isTwoValue || isThreeValue)
    {
        minPoint = across (minSliderPos);
        thumbPoint = across (sliderPos);
        maxPoint = across (maxSliderPos);
    }
    else
    {
        minPoint = startPoint;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    // Three-value sliders fill from min to the thumb, and two-value sliders fill from min to max.
    valueTrack.lineTo (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (track.withMultipliedAlpha (alpha));
    g.strokePath (valueTrack, trackStroke);

    const auto thumb = slider.findColour (juce::Slider::thumbColourId).withMultipliedAlpha (alpha);

    // Two-value sliders get no round thumb, only the two pointers below.
    if (! isTwoValue)
    {
        const auto thumbSize = (float) getSliderThumbRadius (slider);
        g.setColour (thumb);
        g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (isThreeValue ? thumbPoint : maxPoint));
    }

    if (isTwoValue || isThreeValue)
    {
        // pointerSize offsets only the min pointer when horizontal and only the max pointer when
        // vertical. The other pointer in each pair is offset by trackWidth.
        const auto pointerSize = juce::jmin (trackWidth, (horizontal ? fh : fw) * 0.4f);

        if (horizontal)
        {
            drawPointer (g, minSliderPos - pointerSize, juce::jmax (0.0f, fy + fh * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, thumb, 2);
            drawPointer (g, maxSliderPos - trackWidth, juce::jmin (fy + fh - trackWidth * 2.0f, fy + fh * 0.5f),
                         trackWidth * 2.0f, thumb, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, fx + fw * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth,
                         trackWidth * 2.0f, thumb, 1);
            drawPointer (g, juce::jmin (fx + fw - trackWidth * 2.0f, fx + fw * 0.5f), maxSliderPos - pointerSize,
                         trackWidth * 2.0f, thumb, 3);
        }
    }
}
