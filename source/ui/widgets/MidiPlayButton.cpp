/*
 * Builds the piano-keys SVG button and sets it up as a playback toggle.
 */
#include "ui/widgets/MidiPlayButton.h"

#include "BinaryData.h"

MidiPlayButton::MidiPlayButton()
    : SvgButton2 ("midiPlay", BinaryData::piano_keys_svg, (size_t) BinaryData::piano_keys_svgSize)
{
    setUpAsPlaybackToggle();
}
