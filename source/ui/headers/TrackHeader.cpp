/*
 * Draws a header as a vertical gradient from the control background to a darker shade, outlined in
 * the text colour. The non-editable title label fills it after a small left inset.
 */
#include "ui/headers/TrackHeader.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

TrackHeader::TrackHeader (const juce::String& title)
    : titleLabel (title, title)
{
    titleLabel.setFont (juce::Font (16.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false);
    addAndMakeVisible (titleLabel);
}

void TrackHeader::resized()
{
    // jmin keeps the inset within a component narrower than 5 px, so the label's width never goes
    // negative.
    const auto left = juce::jmin (getWidth(), 5);
    titleLabel.setBounds (left, 0, getWidth() - left, getHeight());
}

void TrackHeader::paint (juce::Graphics& g)
{
    const auto top = findColour (ZernoLookAndFeel::controlBackgroundColourId);
    g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, top.darker (0.3f), (float) getHeight()));
    g.fillAll();

    g.setColour (findColour (ZernoLookAndFeel::textColourId));
    g.drawRect (getLocalBounds().toFloat(), 0.5f);
}
