/*
 * Builds the About window's content: the embedded about image centred above a centred label that
 * gives the version and the compilation date, on the panel background colour. The destructor calls
 * onClose when it is set.
 */
#include "ui/editor/AboutWindow.h"

#include "BinaryData.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

AboutWindow::AboutWindow()
{
    artwork.setImage (juce::ImageCache::getFromMemory (BinaryData::about_png, BinaryData::about_pngSize),
                      juce::RectanglePlacement::centred);
    addAndMakeVisible (artwork);

    versionLabel.setText (getVersionLine (juce::Time::getCompilationDate()), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::textColourId, findColour (ZernoLookAndFeel::menuTextColourId));
    addAndMakeVisible (versionLabel);
}

AboutWindow::~AboutWindow()
{
    if (onClose != nullptr)
        onClose();
}

juce::String AboutWindow::getVersionLine (juce::Time compilationDate)
{
    // The month is the short month name passed through TRANS, so it follows the active
    // translation.
    return juce::String ("Version ") + JucePlugin_VersionString + "    Build date: "
         + juce::String (compilationDate.getDayOfMonth()) + " "
         + TRANS (juce::Time::getMonthName (compilationDate.getMonth(), true)) + " "
         + juce::String (compilationDate.getYear());
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.fillAll (findColour (ZernoLookAndFeel::panelBackgroundColourId));
}

void AboutWindow::resized()
{
    auto area = getLocalBounds();
    // The artwork takes at most artworkHeight pixels and less in a shorter window; a 10-pixel gap
    // and the 24-pixel label follow.
    artwork.setBounds (area.removeFromTop (juce::jmin (artworkHeight, area.getHeight())));
    area.removeFromTop (10);
    versionLabel.setBounds (area.removeFromTop (24));
}
