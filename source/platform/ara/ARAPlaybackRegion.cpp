/*
 * Defines the playback region's constructor and hands its content-change notices to the document
 * controller.
 */
#include "platform/ara/ARAPlaybackRegion.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/DocumentController.h"

namespace ara
{
ARAPlaybackRegion::ARAPlaybackRegion (ARAAudioModification* modification, ARAHostRef ref)
    : audioModification (modification), hostRef (ref)
{
}

void ARAPlaybackRegion::notifyContentChanged (ARAContentUpdateScopes scopeFlags, bool notifyARAHost)
{
    // Requires the region's modification, that modification's audio source and the source's
    // document to be set; the controller does the actual notifying.
    audioModification->getAudioSource()->getDocument()->getDocumentController()
        ->notifyPlaybackRegionContentChanged (this, scopeFlags, notifyARAHost);
}
} // namespace ara
