/*
 * Keeps the audio source and host reference and ignores the clone argument; content notices go
 * through the document controller, reached from the source's document.
 */
#include "platform/ara/ARAAudioModification.h"

#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/DocumentController.h"

namespace ara
{
ARAAudioModification::ARAAudioModification (ARAAudioSource* source, ARAHostRef ref, const ARAAudioModification*)
    : audioSource (source), hostRef (ref)
{
}

void ARAAudioModification::notifyContentChanged (ARAContentUpdateScopes scopeFlags, bool notifyARAHost)
{
    audioSource->getDocument()->getDocumentController()->notifyAudioModificationContentChanged (this, scopeFlags, notifyARAHost);
}
} // namespace ara
