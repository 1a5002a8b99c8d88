/*
 * Shows a single label child over the whole property row, coloured from a shared ZernoLookAndFeel.
 * The row installs its own look-and-feel, which draws no property label, so the row's name is
 * painted only once, by the label. applyColours copies the accent and panel colours into the label
 * and that look-and-feel, and runs again whenever the look-and-feel changes.
 */
#include "ui/properties/ZernoLabelPropertyComponent.h"

ZernoLabelPropertyComponent::ZernoLabelPropertyComponent (ZernoLookAndFeel& colourSource, const juce::String& text,
                                                          const juce::Font& font, juce::Justification justification)
    : juce::PropertyComponent (text, 25), colours (colourSource)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (justification);
    addAndMakeVisible (label);

    setLookAndFeel (&labelLookAndFeel);
    applyColours();
}

ZernoLabelPropertyComponent::~ZernoLabelPropertyComponent()
{
    // Clears the pointer to labelLookAndFeel, which as a member is destroyed before the base
    // Component that still refers to it.
    setLookAndFeel (nullptr);
}

void ZernoLabelPropertyComponent::resized()
{
    label.setBounds (getLocalBounds());
}

void ZernoLabelPropertyComponent::lookAndFeelChanged()
{
    applyColours();
}

void ZernoLabelPropertyComponent::applyColours()
{
    const auto accent = colours.findColour (ZernoLookAndFeel::accentColourId);
    label.setColour (juce::Label::textColourId, accent);
    labelLookAndFeel.setColour (juce::PropertyComponent::backgroundColourId,
                                colours.findColour (ZernoLookAndFeel::panelBackgroundColourId));
    labelLookAndFeel.setColour (juce::PropertyComponent::labelTextColourId, accent);
}
