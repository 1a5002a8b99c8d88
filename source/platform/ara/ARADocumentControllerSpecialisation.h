#pragma once

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/ARAEditorRenderer.h"
#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARAInputStream.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/ARAObjectsFilters.h"
#include "platform/ara/ARAOutputStream.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARAPlaybackRenderer.h"
#include "platform/ara/ARARegionSequence.h"
#include "platform/ara/ContentReader.h"

#include <memory>

namespace ara
{
class DocumentController;
class PlugInEntry;

/** The plug-in's side of an ARA document: derive from it and override the hooks you need.

    It owns the framework's DocumentController, which the host talks to; that controller
    calls the hooks below, always on the message thread, in the order documented in
    DocumentController.h. Every listener hook is called on the specialisation first and
    then on the listeners registered with the object concerned. Objects returned by the
    doCreate... hooks are owned and deleted by the framework.
*/
class ARADocumentControllerSpecialisation : public ARADocumentListener,
                                            public ARAMusicalContextListener,
                                            public ARARegionSequenceListener,
                                            public ARAAudioSourceListener,
                                            public ARAAudioModificationListener,
                                            public ARAPlaybackRegionListener
{
public:
    ARADocumentControllerSpecialisation (const PlugInEntry* entry, const ARADocumentControllerHostInstance* instance);
    ~ARADocumentControllerSpecialisation() override;

    /** The framework's controller, handed to renderers and views. */
    DocumentController* getDocumentController() const noexcept { return documentController.get(); }

    template <typename T = ARADocument>
    T* getDocument() const noexcept;

    /** Finds the specialisation again from the framework's controller (null if not a T). */
    template <typename T>
    static T* getSpecialisedDocumentController (const DocumentController* controller) noexcept;

protected:
    friend class DocumentController;
    friend class AudioProcessorARAExtension;

    // Model objects: the defaults make the framework's own classes.
    virtual std::unique_ptr<ARADocument> doCreateDocument();
    virtual std::unique_ptr<ARAMusicalContext> doCreateMusicalContext (ARADocument* document, ARAHostRef hostRef);
    virtual std::unique_ptr<ARARegionSequence> doCreateRegionSequence (ARADocument* document, ARAHostRef hostRef);
    virtual std::unique_ptr<ARAAudioSource> doCreateAudioSource (ARADocument* document, ARAHostRef hostRef);
    virtual std::unique_ptr<ARAAudioModification> doCreateAudioModification (ARAAudioSource* audioSource, ARAHostRef hostRef,
                                                                             const ARAAudioModification* optionalModificationToClone);
    virtual std::unique_ptr<ARAPlaybackRegion> doCreatePlaybackRegion (ARAAudioModification* modification, ARAHostRef hostRef);

    // Roles of a bound plug-in instance: the defaults make the framework's base classes.
    virtual std::unique_ptr<ARAPlaybackRenderer> doCreatePlaybackRenderer();
    virtual std::unique_ptr<ARAEditorRenderer> doCreateEditorRenderer();
    virtual std::unique_ptr<ARAEditorView> doCreateEditorView();

    // Content the plug-in offers the host: by default none.
    virtual bool doIsAudioSourceContentAvailable (const ARAAudioSource*, ARAContentType) { return false; }
    virtual ARAContentGrade doGetAudioSourceContentGrade (const ARAAudioSource*, ARAContentType) { return ARAContentGrade::initial; }
    virtual std::unique_ptr<ContentReader> doCreateAudioSourceContentReader (ARAAudioSource*, ARAContentType, const ARAContentTimeRange*);
    virtual bool doIsAudioModificationContentAvailable (const ARAAudioModification*, ARAContentType) { return false; }
    virtual ARAContentGrade doGetAudioModificationContentGrade (const ARAAudioModification*, ARAContentType) { return ARAContentGrade::initial; }
    virtual std::unique_ptr<ContentReader> doCreateAudioModificationContentReader (ARAAudioModification*, ARAContentType, const ARAContentTimeRange*);
    virtual bool doIsPlaybackRegionContentAvailable (const ARAPlaybackRegion*, ARAContentType) { return false; }
    virtual ARAContentGrade doGetPlaybackRegionContentGrade (const ARAPlaybackRegion*, ARAContentType) { return ARAContentGrade::initial; }
    virtual std::unique_ptr<ContentReader> doCreatePlaybackRegionContentReader (ARAPlaybackRegion*, ARAContentType, const ARAContentTimeRange*);

    // Analysis requests from the host.
    virtual bool doIsAudioSourceContentAnalysisIncomplete (const ARAAudioSource*, ARAContentType) { return false; }
    virtual void doRequestAudioSourceContentAnalysis (ARAAudioSource*, const std::vector<ARAContentType>&) {}

    // Processing algorithms: none by default.
    virtual juce::int32 doGetProcessingAlgorithmsCount() { return 0; }
    virtual const ARAProcessingAlgorithmProperties* doGetProcessingAlgorithmProperties (juce::int32) { return nullptr; }
    virtual juce::int32 doGetProcessingAlgorithmForAudioSource (const ARAAudioSource*) { return 0; }
    virtual void doRequestProcessingAlgorithmForAudioSource (ARAAudioSource*, juce::int32) {}

    // Archives. A null filter means the whole document.
    virtual bool doStoreObjectsToStream (ARAOutputStream& output, const ARAStoreObjectsFilter* filter) = 0;
    virtual bool doRestoreObjectsFromStream (ARAInputStream& input, const ARARestoreObjectsFilter* filter) = 0;

private:
    std::unique_ptr<DocumentController> documentController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ARADocumentControllerSpecialisation)
};
} // namespace ara

#include "platform/ara/DocumentController.h"

namespace ara
{
template <typename T>
T* ARADocumentControllerSpecialisation::getDocument() const noexcept
{
    return documentController->getDocument<T>();
}

template <typename T>
T* ARADocumentControllerSpecialisation::getSpecialisedDocumentController (const DocumentController* controller) noexcept
{
    return controller != nullptr ? dynamic_cast<T*> (controller->getSpecialisation()) : nullptr;
}
} // namespace ara
