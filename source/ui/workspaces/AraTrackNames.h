#pragma once

#include "platform/ara/ARADocument.h"
#include "platform/ara/ARARegionSequence.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The tracks an ARA editor shows: the document's region sequences that the host does not
    hide, and the one name each goes by in the track list, the track selector, the "ui"
    tree and every lookup by name. Message thread.
*/
namespace AraTrackNames
{
/** The document's region sequences in document order, the hidden ones left out. */
std::vector<ara::ARARegionSequence*> shownSequences (const ara::ARADocument& document,
                                                     const std::vector<ara::ARARegionSequence*>& hidden);

/** One name per sequence: its name, "no name" when it has none, "Track " and its 1-based
    place in the list when the name is empty; every "|" removed, since "|" separates the
    track from the region in layer keys. */
juce::StringArray names (const std::vector<ara::ARARegionSequence*>& sequences);
} // namespace AraTrackNames
