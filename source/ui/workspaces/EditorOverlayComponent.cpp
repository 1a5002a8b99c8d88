/*
 * Paints over the editor rows: the bar lines, the time selection, and the loop shading with its
 * two lines. It also places a child line for the playhead. Pixel positions come from the view
 * model's visible start and length. Selection and loop callbacks only store or repaint.
 * Visible-range changes and resizes also move the playhead line to the current play position.
 */
#include "ui/workspaces/EditorOverlayComponent.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

void EditorOverlayComponent::PlayheadMarkerComponent::paint (juce::Graphics& g)
{
    // The ruler row stays uncovered, and the jmin keeps the fill empty when the marker is shorter
    // than the ruler.
    const auto top = juce::jmin (getHeight(), rulerHeight);
    // The playhead colour is drawn at alpha 0xcc, about 80 % opaque.
    g.setColour (findColour (ZernoLookAndFeel::playheadColourId).withAlpha ((juce::uint8) 0xcc));
    g.fillRect (0, top, getWidth(), getHeight() - top);
}

//==============================================================================
EditorOverlayComponent::EditorOverlayComponent (PlayHeadState& playHead, ViewModel& model, SongDataModel& songModel,
                                                juce::Component& barRuler)
    : playHeadState (playHead),
      viewModel (model),
      barLineDrawer (this, &barRuler, model, playHead, songModel)
{
    // Clicks are refused both for this component and for its children, including the playhead
    // marker.
    setInterceptsMouseClicks (false, false);
    // Added hidden, so the line appears only after the first setPlayheadTime.
    addChildComponent (playheadMarker);
    viewModel.addListener (this);
    playHeadState.addListener (this);
}

EditorOverlayComponent::~EditorOverlayComponent()
{
    playHeadState.removeListener (this);
    viewModel.removeListener (this);
}

void EditorOverlayComponent::setPlayheadTime (double seconds)
{
    const auto width = (double) getWidth();
    const auto length = viewModel.visibleLength;
    const auto start = viewModel.getVisibleTimeRange().getStart();
    // Without a visible length there is no pixel to put the line at.
    const auto x = length > 0.0 ? (int) ViewModel::limitPixel ((width * seconds - width * start) / length) : 0;

    playheadMarker.setVisible (true);
    // The line is 2 px wide, narrowing to 1 px at the last pixel and to 0 px past the right edge.
    playheadMarker.setBounds (x, 0, juce::jmin (juce::jmax (getWidth() - x, 0), 2), getHeight());
}

void EditorOverlayComponent::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto rulerBottom = juce::jmin (height, rulerHeight);
    // Bar lines are drawn first, so the selection and the loop shading sit on top of them.
    barLineDrawer.drawBarLines (g, { 0, rulerBottom, width, height - rulerBottom });

    const auto length = viewModel.visibleLength;

    // The negated test also returns when the length is NaN, not only when it is zero or negative.
    if (! (length > 0.0))
        return;

    const auto start = width == 0 ? 0.0 : viewModel.getVisibleTimeRange().getStart();
    const auto pixelsPerSecond = (float) (width / length);
    const auto visibleStartX = (float) (width * start / length);

    // From here on x is proportional to time from 0; the shift brings the visible start to the left edge.
    juce::Graphics::ScopedSaveState saved (g);
    // At 100 px/s and a visible start of 10 s the shift is −1000 px, so a selection starting at 12
    // s draws at 1200 − 1000 = 200.
    g.addTransform (juce::AffineTransform::translation (-visibleStartX, 0.0f));
    paintTimeSelection (g, pixelsPerSecond);
    paintLoop (g, pixelsPerSecond, visibleStartX);
}

void EditorOverlayComponent::paintTimeSelection (juce::Graphics& g, float pixelsPerSecond) const
{
    // An empty selection draws nothing.
    if (timeSelection.getStart() == timeSelection.getEnd())
        return;

    const auto x1 = juce::roundToInt (pixelsPerSecond * timeSelection.getStart());
    const auto x2 = juce::roundToInt (pixelsPerSecond * timeSelection.getEnd());
    const auto left = juce::jmin (x1, x2);

    g.setColour (findColour (ZernoLookAndFeel::timeSelectionColourId).withAlpha ((juce::uint8) 0x80));
    // The fill is inset 2 px at the top and bottom, and its height is clamped at 0 for very short
    // overlays.
    g.fillRect (left, 2, x2 - left, juce::jmax (getHeight() - 4, 0));
}

void EditorOverlayComponent::paintLoop (juce::Graphics& g, float pixelsPerSecond, float visibleStartX) const
{
    if (! playHeadState.isLooping())
        return;

    const auto loop = playHeadState.getLoopRange();
    const auto a = pixelsPerSecond * loop.start;
    const auto b = pixelsPerSecond * loop.end;
    const auto v = visibleStartX;
    const auto top = (float) juce::jmin (getHeight(), rulerHeight);
    const auto shadeHeight = (float) getHeight() - top;

    g.setColour (findColour (ZernoLookAndFeel::outsideLoopShadeColourId));
    // Shades from the visible start up to the loop start. The width becomes 0 once the loop start
    // lies left of the view.
    g.fillRect (juce::jmin (v, a), top, juce::jmax (a - v, 0.0f), shadeHeight);
    // Shades from one pixel past the loop end to the view's right edge. With v = 1000, width 800
    // and b = 1500, it starts at 1501 and is 299 px wide.
    g.fillRect (b + 1.0f, top, juce::jmax (v + (float) getWidth() - (b + 1.0f), 0.0f), shadeHeight);

    // The loop lines start 18 px down, inside the ruler row, while the shading starts below the
    // ruler.
    constexpr auto loopLineTop = 18.0f;
    const auto lineHeight = juce::jmax ((float) getHeight() - loopLineTop, 0.0f);
    g.setColour (findColour (ZernoLookAndFeel::loopMarkerColourId));
    g.fillRect (a, loopLineTop, 1.0f, lineHeight);
    g.fillRect (b, loopLineTop, 1.0f, lineHeight);
}

void EditorOverlayComponent::resized()
{
    // The line's x depends on the width, so it is placed again at the current play position.
    setPlayheadTime (playHeadState.getPlayPosition());
}

void EditorOverlayComponent::visibleTimeRangeChanged (juce::Range<double>)
{
    setPlayheadTime (playHeadState.getPlayPosition());
    repaint();
}

void EditorOverlayComponent::timeSelectionChanged (juce::Range<float> range)
{
    timeSelection = range;
    repaint();
}

void EditorOverlayComponent::hostSelectionChanged (juce::Range<float>)
{
    repaint();
}

void EditorOverlayComponent::loopStateChanged (bool)
{
    repaint();
}

void EditorOverlayComponent::loopRangeChanged (float, float)
{
    repaint();
}
