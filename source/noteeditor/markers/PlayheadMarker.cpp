/*
 * Places the playhead handle by a horizontal transform from the play time, builds its pentagon
 * path on resize, and sends drags to the owning ruler, which turns them into a new play position.
 * It moves itself when the visible time range changes or when setPlayheadTime is called.
 */
#include "noteeditor/markers/PlayheadMarker.h"

#include "noteeditor/ruler/BarTrack.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <limits>

PlayheadMarker::PlayheadMarker (PlayHeadState& playHead, ViewModel& model, BarTrack& ruler)
    : playHeadState (playHead), viewModel (model), owner (ruler)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setPaintingIsUnclipped (true);
    setPlayheadTime (playHeadState.getPlayPosition());
    viewModel.addListener (this);
}

PlayheadMarker::~PlayheadMarker()
{
    viewModel.removeListener (this);
}

void PlayheadMarker::setPlayheadTime (double seconds)
{
    // Through single precision as the ruler draws, from a time that still fits it.
    constexpr auto floatRange = (double) std::numeric_limits<float>::max();
    // Clamped to float's range before the cast, since a larger double would become infinity as a
    // float.
    const auto time = (double) (float) juce::jlimit (-floatRange, floatRange, seconds);
    const auto visibleLength = viewModel.visibleLength;
    // A view with no length puts the handle at x 0 instead of dividing by zero.
    const auto x = visibleLength > 0.0
                       ? (float) ViewModel::limitPixel ((time - viewModel.getVisibleTimeRange().getStart()) * owner.getWidth() / visibleLength)
                       : 0.0f;
    // Centres the handle's width on x, plus two pixels.
    setTransform (juce::AffineTransform::translation (x - (float) getWidth() * 0.5f + 2.0f, 0.0f));
}

void PlayheadMarker::resized()
{
    const auto x = 1.0f;
    const auto y = 1.0f;
    const auto w = (float) std::max (getWidth() - 2, 0);
    const auto h = (float) std::max (getHeight() - 2, 0);

    shape.clear();
    shape.startNewSubPath (x, y);
    shape.lineTo (x + w, y);
    shape.lineTo (x + w, y + 0.4f * h);
    shape.lineTo (x + 0.5f * w, y + h);
    shape.lineTo (x, y + 0.4f * h);
    shape.closeSubPath();

    setPlayheadTime (playHeadState.getPlayPosition());
}

void PlayheadMarker::paint (juce::Graphics& g)
{
    g.setColour (findColour (ZernoLookAndFeel::playheadColourId).withAlpha (1.0f));
    g.fillPath (shape);
    g.setColour (juce::Colours::black);
    g.strokePath (shape, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PlayheadMarker::mouseDrag (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto x = event.getEventRelativeTo (&owner).position.x;
    // Half the width is added back, so the time taken is that under the handle's centre rather
    // than its left edge; the second argument is false while shift is held.
    owner.movePlayPosition (owner.timeAtX (x + (float) getWidth() * 0.5f), ! event.mods.isShiftDown());
}

void PlayheadMarker::visibleTimeRangeChanged (juce::Range<double>)
{
    setPlayheadTime (playHeadState.getPlayPosition());
}
