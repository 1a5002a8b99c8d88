/*
 * Supplies the default hooks. The constructor creates the DocumentController, handing it this
 * specialisation, the entry and the host instance. Each doCreate hook builds the framework's own
 * class, wired either to its parent object and host reference or to that controller. The three
 * content-reader hooks return null, so no content reader is offered unless a subclass overrides
 * them.
 */
#include "platform/ara/ARADocumentControllerSpecialisation.h"

namespace ara
{
// *this is passed while only the base part exists, so virtual calls made during this constructor
// dispatch to the base hooks, not a subclass's.
ARADocumentControllerSpecialisation::ARADocumentControllerSpecialisation (const PlugInEntry* entry,
                                                                          const ARADocumentControllerHostInstance* instance)
    : documentController (std::make_unique<DocumentController> (*this, entry, instance))
{
}

// Defined out of line so the unique_ptr deletes the controller where its full type is known.
ARADocumentControllerSpecialisation::~ARADocumentControllerSpecialisation() = default;

std::unique_ptr<ARADocument> ARADocumentControllerSpecialisation::doCreateDocument()
{
    // The document gets a raw pointer; ownership of the controller stays with the specialisation.
    return std::make_unique<ARADocument> (documentController.get());
}

std::unique_ptr<ARAMusicalContext> ARADocumentControllerSpecialisation::doCreateMusicalContext (ARADocument* document, ARAHostRef hostRef)
{
    return std::make_unique<ARAMusicalContext> (document, hostRef);
}

std::unique_ptr<ARARegionSequence> ARADocumentControllerSpecialisation::doCreateRegionSequence (ARADocument* document, ARAHostRef hostRef)
{
    return std::make_unique<ARARegionSequence> (document, hostRef);
}

std::unique_ptr<ARAAudioSource> ARADocumentControllerSpecialisation::doCreateAudioSource (ARADocument* document, ARAHostRef hostRef)
{
    return std::make_unique<ARAAudioSource> (document, hostRef);
}

std::unique_ptr<ARAAudioModification> ARADocumentControllerSpecialisation::doCreateAudioModification (
    ARAAudioSource* audioSource, ARAHostRef hostRef, const ARAAudioModification* optionalModificationToClone)
{
    // optionalModificationToClone may be null and is passed through unchanged.
    return std::make_unique<ARAAudioModification> (audioSource, hostRef, optionalModificationToClone);
}

std::unique_ptr<ARAPlaybackRegion> ARADocumentControllerSpecialisation::doCreatePlaybackRegion (ARAAudioModification* modification,
                                                                                                ARAHostRef hostRef)
{
    return std::make_unique<ARAPlaybackRegion> (modification, hostRef);
}

std::unique_ptr<ARAPlaybackRenderer> ARADocumentControllerSpecialisation::doCreatePlaybackRenderer()
{
    // Renderers and the view get the framework controller, not the specialisation;
    // getSpecialisedDocumentController recovers a subclass from it.
    return std::make_unique<ARAPlaybackRenderer> (documentController.get());
}

std::unique_ptr<ARAEditorRenderer> ARADocumentControllerSpecialisation::doCreateEditorRenderer()
{
    return std::make_unique<ARAEditorRenderer> (documentController.get());
}

std::unique_ptr<ARAEditorView> ARADocumentControllerSpecialisation::doCreateEditorView()
{
    return std::make_unique<ARAEditorView> (documentController.get());
}

std::unique_ptr<ContentReader> ARADocumentControllerSpecialisation::doCreateAudioSourceContentReader (ARAAudioSource*, ARAContentType,
                                                                                                     const ARAContentTimeRange*)
{
    // Null means no reader, in step with doIsAudioSourceContentAvailable returning false by
    // default.
    return nullptr;
}

std::unique_ptr<ContentReader> ARADocumentControllerSpecialisation::doCreateAudioModificationContentReader (ARAAudioModification*,
                                                                                                           ARAContentType,
                                                                                                           const ARAContentTimeRange*)
{
    return nullptr;
}

std::unique_ptr<ContentReader> ARADocumentControllerSpecialisation::doCreatePlaybackRegionContentReader (ARAPlaybackRegion*, ARAContentType,
                                                                                                        const ARAContentTimeRange*)
{
    return nullptr;
}
} // namespace ara
