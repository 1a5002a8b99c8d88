/*
 * Builds the solo switch from the embedded speaker SVG with the shared playback-toggle setup.
 */
#include "ui/widgets/SoloButton.h"

#include "BinaryData.h"

SoloButton::SoloButton()
    : SvgButton2 ("solo", BinaryData::speaker_svg, (size_t) BinaryData::speaker_svgSize)
{
    setUpAsPlaybackToggle();
}
