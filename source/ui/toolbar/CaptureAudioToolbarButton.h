#pragma once

#include "ui/toolbar/TextToolbarButton.h"

/** The non-ARA toolbar's capture toggle: a record dot and "Capture Audio", or
    "Stop Capture" while capturing. Its state changes only by the user's clicks.
    Message thread.
*/
class CaptureAudioToolbarButton final : public TextToolbarButton
{
public:
    static constexpr int itemId = 2;

    CaptureAudioToolbarButton();

    void paintButtonArea (juce::Graphics& g, int width, int height, bool isMouseOver, bool isMouseDown) override;

    static constexpr juce::uint32 capturingDotColour = 0xffff3a3a;
    static constexpr juce::uint32 idleDotColour = 0xff730000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureAudioToolbarButton)
};
