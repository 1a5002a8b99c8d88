#pragma once

#include "ui/widgets/SvgButton2.h"

/** Switches the track's MIDI playback; green while on. What the switch does is bound by its owner. Message thread. */
class MidiPlayButton : public SvgButton2
{
public:
    MidiPlayButton();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPlayButton)
};
