#pragma once

#include "platform/ara/ARAHostInterfaces.h"
#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"
#include "platform/ara/ARAObjectsFilters.h"

#include <memory>

namespace ara
{
class ARADocumentControllerSpecialisation;
class ContentReader;
class PlugInEntry;

/** The framework's document controller: what the host talks to. It owns the document and
    every model object, applies the host's edits, calls the specialisation's hooks and the
    objects' listeners, and queues what the plug-in has to tell the host until the host's
    next model-update round. Everything here runs on the message thread unless noted.

    Callbacks of each host operation, in this order (hooks first on the specialisation,
    then on the listeners of the object concerned):

    | host operation                      | callbacks                                                              |
    |-------------------------------------|------------------------------------------------------------------------|
    | beginEditing                        | (editing = true) willBeginEditing                                      |
    | endEditing                          | (editing = false) didEndEditing                                        |
    | notifyModelUpdates                  | willNotifyModelUpdates, then progress (didUpdateAudioSource-           |
    |                                     | AnalysisProgress each) and content notices go to the host's            |
    |                                     | model-update controller (dropped without one), didNotifyModelUpdates   |
    | updateDocumentProperties            | willUpdateDocumentProperties, applied, didUpdateDocumentProperties     |
    | createMusicalContext                | doCreateMusicalContext, applied, didAddMusicalContextToDocument        |
    | updateMusicalContextProperties      | willUpdateMusicalContextProperties, applied, didUpdate..., and         |
    |                                     | didReorderMusicalContextsInDocument when the order changed             |
    | updateMusicalContextContent         | doUpdateMusicalContextContent                                          |
    | destroyMusicalContext               | willRemoveMusicalContextFromDocument, willDestroyMusicalContext        |
    | createRegionSequence                | doCreateRegionSequence, applied, didAddRegionSequenceToDocument,       |
    |                                     | didAddRegionSequenceToMusicalContext                                   |
    | updateRegionSequenceProperties      | willUpdateRegionSequenceProperties, [context changes: willRemove-      |
    |                                     | RegionSequenceFromMusicalContext (old)], applied, [didAddRegion-       |
    |                                     | SequenceToMusicalContext (new)], didUpdateRegionSequenceProperties,    |
    |                                     | [order changed: didReorderRegionSequencesInDocument]                   |
    | destroyRegionSequence               | (regions still in it are taken out: willRemovePlaybackRegionFrom-      |
    |                                     | RegionSequence each) willRemoveRegionSequenceFromDocument,             |
    |                                     | willRemoveRegionSequenceFromMusicalContext, willDestroyRegionSequence  |
    | createAudioSource                   | doCreateAudioSource, applied, didAddAudioSourceToDocument              |
    | updateAudioSourceProperties         | willUpdateAudioSourceProperties, applied, didUpdate...                 |
    | updateAudioSourceContent            | doUpdateAudioSourceContent                                             |
    | enableAudioSourceSamplesAccess      | willEnableAudioSourceSamplesAccess, state set, didEnable...            |
    | deactivateAudioSourceForUndoHistory | willDeactivateAudioSourceForUndoHistory, state set, didDeactivate...   |
    | destroyAudioSource                  | (its modifications destroyed first, as below) willRemoveAudioSource-   |
    |                                     | FromDocument, willDestroyAudioSource                                   |
    | create/cloneAudioModification       | doCreateAudioModification, applied, didAddAudioModificationTo-         |
    |                                     | AudioSource                                                            |
    | updateAudioModificationProperties   | willUpdateAudioModificationProperties, applied, didUpdate...           |
    | deactivateAudioModificationFor...   | willDeactivateAudioModificationForUndoHistory, set, didDeactivate...   |
    | destroyAudioModification            | (its regions destroyed first, as below) willRemoveAudioModification-   |
    |                                     | FromAudioSource, willDestroyAudioModification                          |
    | createPlaybackRegion                | doCreatePlaybackRegion, applied, didAddPlaybackRegionToAudio-          |
    |                                     | Modification, didAddPlaybackRegionToRegionSequence (if in one)         |
    | updatePlaybackRegionProperties      | willUpdatePlaybackRegionProperties (the region still holds its old     |
    |                                     | values), [sequence changes: willRemovePlaybackRegionFromRegion-        |
    |                                     | Sequence (old)], applied, [didAddPlaybackRegionToRegionSequence        |
    |                                     | (new)], didUpdatePlaybackRegionProperties                              |
    | destroyPlaybackRegion               | willRemovePlaybackRegionFromRegionSequence (if in one), willRemove-    |
    |                                     | PlaybackRegionFromAudioModification, willDestroyPlaybackRegion         |
    | notifyContentChanged (plug-in side) | notice queued for the next round (if the host is to hear it), then     |
    |                                     | didUpdateAudioModificationContent / didUpdatePlaybackRegionContent     |

    "applied" means the new properties are stored in the object. A property field the host
    leaves out (ARAPropertyField without a value) keeps the object's current value. Editing
    does not nest; enabling sample access and storing may also happen outside an edit.
*/
class DocumentController
{
public:
    DocumentController (ARADocumentControllerSpecialisation& specialisation,
                        const PlugInEntry* entry,
                        const ARADocumentControllerHostInstance* hostInstance);
    ~DocumentController();

    //==============================================================================
    // Plug-in side

    ARADocumentControllerSpecialisation* getSpecialisation() const noexcept { return &specialisation; }
    const PlugInEntry* getPlugInEntry() const noexcept { return plugInEntry; }
    const ARADocumentControllerHostInstance& getHostInstance() const noexcept { return hostInstance; }

    /** The host's transport controller, or null when the host offers none. */
    ARAPlaybackController* getHostPlaybackController() const noexcept { return hostInstance.playbackController; }

    template <typename T = ARADocument>
    T* getDocument() const noexcept { return detail::castObject<T> (document.get()); }

    /** True between the host's beginEditing and endEditing (already false in didEndEditing). */
    bool isHostEditingDocument() const noexcept { return hostIsEditing; }

    /** Archiving progress of the current store or restore call, 0 ... 1. */
    void notifyArchivingProgress (float value);
    void notifyUnarchivingProgress (float value);

    /** Called by ARAAudioModification / ARAPlaybackRegion::notifyContentChanged. */
    void notifyAudioModificationContentChanged (ARAAudioModification* modification, ARAContentUpdateScopes scopes, bool notifyHost);
    void notifyPlaybackRegionContentChanged (ARAPlaybackRegion* region, ARAContentUpdateScopes scopes, bool notifyHost);

    //==============================================================================
    // Host side

    /** Made once, by the plug-in entry, right after the specialisation is complete. */
    void createDocument (const ARADocumentProperties& properties);
    /** Sends willDestroyDocument; the plug-in entry calls it before deleting the controller. */
    void destroyDocument();

    void beginEditing();
    void endEditing();
    void notifyModelUpdates();

    void updateDocumentProperties (const ARADocumentProperties& properties);

    ARAMusicalContext* createMusicalContext (ARAHostRef hostRef, const ARAMusicalContextProperties& properties);
    void updateMusicalContextProperties (ARAMusicalContext* context, const ARAMusicalContextProperties& properties);
    void updateMusicalContextContent (ARAMusicalContext* context, const ARAContentTimeRange* range, ARAContentUpdateFlags flags);
    void destroyMusicalContext (ARAMusicalContext* context);

    ARARegionSequence* createRegionSequence (ARAHostRef hostRef, const ARARegionSequenceProperties& properties);
    void updateRegionSequenceProperties (ARARegionSequence* sequence, const ARARegionSequenceProperties& properties);
    void destroyRegionSequence (ARARegionSequence* sequence);

    ARAAudioSource* createAudioSource (ARAHostRef hostRef, const ARAAudioSourceProperties& properties);
    void updateAudioSourceProperties (ARAAudioSource* source, const ARAAudioSourceProperties& properties);
    void updateAudioSourceContent (ARAAudioSource* source, const ARAContentTimeRange* range, ARAContentUpdateFlags flags);
    void enableAudioSourceSamplesAccess (ARAAudioSource* source, bool enable);
    void deactivateAudioSourceForUndoHistory (ARAAudioSource* source, bool deactivate);
    void destroyAudioSource (ARAAudioSource* source);

    ARAAudioModification* createAudioModification (ARAAudioSource* source, ARAHostRef hostRef,
                                                   const ARAAudioModificationProperties& properties);
    ARAAudioModification* cloneAudioModification (ARAAudioModification* original, ARAHostRef hostRef,
                                                  const ARAAudioModificationProperties& properties);
    void updateAudioModificationProperties (ARAAudioModification* modification, const ARAAudioModificationProperties& properties);
    void deactivateAudioModificationForUndoHistory (ARAAudioModification* modification, bool deactivate);
    void destroyAudioModification (ARAAudioModification* modification);

    ARAPlaybackRegion* createPlaybackRegion (ARAAudioModification* modification, ARAHostRef hostRef,
                                             const ARAPlaybackRegionProperties& properties);
    void updatePlaybackRegionProperties (ARAPlaybackRegion* region, const ARAPlaybackRegionProperties& properties);
    void destroyPlaybackRegion (ARAPlaybackRegion* region);

    bool isAudioSourceContentAvailable (const ARAAudioSource* source, ARAContentType type);
    ARAContentGrade getAudioSourceContentGrade (const ARAAudioSource* source, ARAContentType type);
    ContentReader* createAudioSourceContentReader (ARAAudioSource* source, ARAContentType type, const ARAContentTimeRange* range);
    bool isAudioModificationContentAvailable (const ARAAudioModification* modification, ARAContentType type);
    ARAContentGrade getAudioModificationContentGrade (const ARAAudioModification* modification, ARAContentType type);
    ContentReader* createAudioModificationContentReader (ARAAudioModification* modification, ARAContentType type,
                                                         const ARAContentTimeRange* range);
    bool isPlaybackRegionContentAvailable (const ARAPlaybackRegion* region, ARAContentType type);
    ARAContentGrade getPlaybackRegionContentGrade (const ARAPlaybackRegion* region, ARAContentType type);
    /** Null when the plug-in has no such content. The reader stays valid, for any thread,
        until destroyContentReader. */
    ContentReader* createPlaybackRegionContentReader (ARAPlaybackRegion* region, ARAContentType type, const ARAContentTimeRange* range);
    void destroyContentReader (ContentReader* reader);

    bool isAudioSourceContentAnalysisIncomplete (const ARAAudioSource* source, ARAContentType type);
    void requestAudioSourceContentAnalysis (ARAAudioSource* source, const std::vector<ARAContentType>& types);

    juce::int32 getProcessingAlgorithmsCount();
    const ARAProcessingAlgorithmProperties* getProcessingAlgorithmProperties (juce::int32 algorithmIndex);
    juce::int32 getProcessingAlgorithmForAudioSource (const ARAAudioSource* source);
    void requestProcessingAlgorithmForAudioSource (ARAAudioSource* source, juce::int32 algorithmIndex);

    /** Writes the objects the filter names (all with a null filter) through the host's writer. */
    bool storeObjectsToArchive (ARAHostRef archiveWriter, const ARAStoreObjectsFilter* filter);
    /** Refuses archives whose identifier is not among the plug-in's compatible ones. */
    bool restoreObjectsFromArchive (ARAHostRef archiveReader, const ARARestoreObjectsFilter* filter);

private:
    struct ContentNotice
    {
        const void* object;
        ARAHostRef hostRef;
        bool isPlaybackRegion;
        ARAContentUpdateFlags flags;
    };

    template <typename Object, typename Listener, typename... Params, typename... Args>
    void notify (Object* object, void (Listener::*callback) (Params...), Args&&... args);

    static void applyProperties (ARAAudioSource& source, const ARAAudioSourceProperties& properties);
    static void applyProperties (ARAAudioModification& modification, const ARAAudioModificationProperties& properties);
    static void applyProperties (ARAPlaybackRegion& region, const ARAPlaybackRegionProperties& properties);

    void sortRegionSequences();
    void sortMusicalContexts();
    void dropNoticesFor (const void* object);
    void deliverAnalysisProgress (ARAModelUpdateController* controller);
    void deliverContentNotices (ARAModelUpdateController* controller);

    template <typename Object>
    static void eraseFrom (std::vector<Object*>& list, const Object* object);

    template <typename Object>
    static void eraseOwned (std::vector<std::unique_ptr<Object>>& list, const Object* object);

    ARADocumentControllerSpecialisation& specialisation;
    const PlugInEntry* plugInEntry;
    ARADocumentControllerHostInstance hostInstance;
    bool hostIsEditing = false;

    std::unique_ptr<ARADocument> document;
    std::vector<std::unique_ptr<ARAMusicalContext>> musicalContexts;
    std::vector<std::unique_ptr<ARARegionSequence>> regionSequences;
    std::vector<std::unique_ptr<ARAAudioSource>> audioSources;
    std::vector<std::unique_ptr<ARAAudioModification>> audioModifications;
    std::vector<std::unique_ptr<ARAPlaybackRegion>> playbackRegions;
    /** Keeps a reader the specialisation made until the host destroys it; null stays null. */
    ContentReader* keepContentReader (std::unique_ptr<ContentReader> reader);

    std::vector<std::unique_ptr<ContentReader>> contentReaders;
    std::vector<ContentNotice> contentNotices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentController)
};
} // namespace ara
