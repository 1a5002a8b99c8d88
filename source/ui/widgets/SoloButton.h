#pragma once

#include "ui/widgets/SvgButton2.h"

/** Switches the track's audio playback; green while on. What the switch does is bound by its owner. Message thread. */
class SoloButton : public SvgButton2
{
public:
    SoloButton();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoloButton)
};
