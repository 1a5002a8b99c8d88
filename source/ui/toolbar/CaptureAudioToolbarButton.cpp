/*
 * Draws the capture toggle by hand: a coloured dot that reflects the toggle state, then a label
 * that flips between start and stop, greyed while the button or its parent is disabled.
 */
#include "ui/toolbar/CaptureAudioToolbarButton.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

CaptureAudioToolbarButton::CaptureAudioToolbarButton()
    : TextToolbarButton (itemId, "Capture Audio", true, "Click to record audio for processing", 120)
{
}

void CaptureAudioToolbarButton::paintButtonArea (juce::Graphics& g, int width, int height, bool, bool)
{
    constexpr int dotSize = 10;
    const bool capturing = getToggleState();
    g.setColour (juce::Colour (capturing ? capturingDotColour : idleDotColour));
    // The dot sits 8 px from the left and is centred with integer division: a height of 28 puts
    // its top at 9.
    g.fillEllipse (8.0f, (float) ((height - dotSize) / 2), (float) dotSize, (float) dotSize);

    auto textColour = findColour (ZernoLookAndFeel::highlightColourId);
    if (! isEnabled() || (getParentComponent() != nullptr && ! getParentComponent()->isEnabled()))
    {
        // Greys the highlight colour by averaging its channels, e.g. (200, 100, 0) gives level
        // 100, then darkens it so a disabled button reads as inactive.
        const auto level = (juce::uint8) (((int) textColour.getRed() + textColour.getGreen() + textColour.getBlue()) / 3);
        textColour = juce::Colour (level, level, level).darker (0.3f);
    }

    g.setColour (textColour);
    g.setFont (getTextFont());
    // The text starts at 26 px, clear of the dot, and ends 4 px before the right edge.
    g.drawText (capturing ? "Stop Capture" : "Capture Audio", juce::Rectangle<int> (26, 0, width - 30, height),
                juce::Justification::centredLeft, true);
}
