/*
 * Declares the recording specialisation. It inherits the base constructors unchanged and exposes
 * its record and archive functions as public members for tests to read or set. It overrides the
 * framework's hooks, grouped by the object they concern: document, musical context, region
 * sequence, audio source, audio modification and playback region. The creation and archiving
 * overrides are protected, so outside code cannot call them directly; they run when the framework
 * creates objects or archives.
 */
#pragma once

#include "platform/ara/ARADocumentControllerSpecialisation.h"

#include <functional>

/** A document-controller specialisation for tests: it writes the name of every hook the
    framework calls into `calls`, in order, and stores or restores archives through the
    optional functions (answering true without them). Derive from it to check state inside
    a hook; call the base so the hook is still recorded.
*/
class RecordingDocumentController : public ara::ARADocumentControllerSpecialisation
{
public:
    using ara::ARADocumentControllerSpecialisation::ARADocumentControllerSpecialisation;

    /* Public and never cleared by the class; a test clears it itself to start a fresh record. */
    std::vector<juce::String> calls;
    /* Leave it empty to have storing succeed without writing anything. Set it to write data, or to
       return false and simulate a failing store. */
    std::function<bool (ara::ARAOutputStream&, const ara::ARAStoreObjectsFilter*)> store;
    /* Works the same for restoring; the stream and filter are passed on unchanged. */
    std::function<bool (ara::ARAInputStream&, const ara::ARARestoreObjectsFilter*)> restore;

    /** The recorded calls from the first one with the given name on. */
    std::vector<juce::String> callsFrom (const juce::String& name) const;

    /* Document-level hooks: the editing bracket, the model update bracket, property updates, and
       adding, removing or reordering child contexts, sequences and sources. */
    void willBeginEditing (ara::ARADocument*) override;
    void didEndEditing (ara::ARADocument*) override;
    void willNotifyModelUpdates (ara::ARADocument*) override;
    void didNotifyModelUpdates (ara::ARADocument*) override;
    void willUpdateDocumentProperties (ara::ARADocument*, const ara::ARADocumentProperties*) override;
    void didUpdateDocumentProperties (ara::ARADocument*) override;
    void didAddMusicalContextToDocument (ara::ARADocument*, ara::ARAMusicalContext*) override;
    void willRemoveMusicalContextFromDocument (ara::ARADocument*, ara::ARAMusicalContext*) override;
    void didReorderMusicalContextsInDocument (ara::ARADocument*) override;
    void didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void didReorderRegionSequencesInDocument (ara::ARADocument*) override;
    void didAddAudioSourceToDocument (ara::ARADocument*, ara::ARAAudioSource*) override;
    void willRemoveAudioSourceFromDocument (ara::ARADocument*, ara::ARAAudioSource*) override;
    void willDestroyDocument (ara::ARADocument*) override;

    /* Musical context hooks, including adding and removing its region sequences. */
    void willUpdateMusicalContextProperties (ara::ARAMusicalContext*, const ara::ARAMusicalContextProperties*) override;
    void didUpdateMusicalContextProperties (ara::ARAMusicalContext*) override;
    void doUpdateMusicalContextContent (ara::ARAMusicalContext*, ara::ARAContentUpdateScopes) override;
    void didAddRegionSequenceToMusicalContext (ara::ARAMusicalContext*, ara::ARARegionSequence*) override;
    void willRemoveRegionSequenceFromMusicalContext (ara::ARAMusicalContext*, ara::ARARegionSequence*) override;
    void willDestroyMusicalContext (ara::ARAMusicalContext*) override;

    /* Region sequence hooks, including adding and removing its playback regions. */
    void willUpdateRegionSequenceProperties (ara::ARARegionSequence*, const ara::ARARegionSequenceProperties*) override;
    void didUpdateRegionSequenceProperties (ara::ARARegionSequence*) override;
    void didAddPlaybackRegionToRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion*) override;
    void willRemovePlaybackRegionFromRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion*) override;
    void willDestroyRegionSequence (ara::ARARegionSequence*) override;

    /* Audio source hooks form the largest group: besides properties and modifications, they cover
       samples access, undo deactivation and analysis progress. */
    void willUpdateAudioSourceProperties (ara::ARAAudioSource*, const ara::ARAAudioSourceProperties*) override;
    void didUpdateAudioSourceProperties (ara::ARAAudioSource*) override;
    void doUpdateAudioSourceContent (ara::ARAAudioSource*, ara::ARAContentUpdateScopes) override;
    void didUpdateAudioSourceAnalysisProgress (ara::ARAAudioSource*, ara::ARAAnalysisProgressState, float) override;
    void willEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool) override;
    void didEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool) override;
    void willDeactivateAudioSourceForUndoHistory (ara::ARAAudioSource*, bool) override;
    void didDeactivateAudioSourceForUndoHistory (ara::ARAAudioSource*, bool) override;
    void didAddAudioModificationToAudioSource (ara::ARAAudioSource*, ara::ARAAudioModification*) override;
    void willRemoveAudioModificationFromAudioSource (ara::ARAAudioSource*, ara::ARAAudioModification*) override;
    void willDestroyAudioSource (ara::ARAAudioSource*) override;

    /* Audio modification hooks, including cloning-aware creation below and playback region
       membership. */
    void willUpdateAudioModificationProperties (ara::ARAAudioModification*, const ara::ARAAudioModificationProperties*) override;
    void didUpdateAudioModificationProperties (ara::ARAAudioModification*) override;
    void didUpdateAudioModificationContent (ara::ARAAudioModification*, ara::ARAContentUpdateScopes) override;
    void willDeactivateAudioModificationForUndoHistory (ara::ARAAudioModification*, bool) override;
    void didDeactivateAudioModificationForUndoHistory (ara::ARAAudioModification*, bool) override;
    void didAddPlaybackRegionToAudioModification (ara::ARAAudioModification*, ara::ARAPlaybackRegion*) override;
    void willRemovePlaybackRegionFromAudioModification (ara::ARAAudioModification*, ara::ARAPlaybackRegion*) override;
    void willDestroyAudioModification (ara::ARAAudioModification*) override;

    /* Playback region hooks. */
    void willUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*, const ara::ARAPlaybackRegionProperties*) override;
    void didUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*) override;
    void didUpdatePlaybackRegionContent (ara::ARAPlaybackRegion*, ara::ARAContentUpdateScopes) override;
    void willDestroyPlaybackRegion (ara::ARAPlaybackRegion*) override;

protected:
    /* Each records its name and then returns the base's object, so derived test controllers still
       get working document objects. */
    std::unique_ptr<ara::ARAMusicalContext> doCreateMusicalContext (ara::ARADocument*, ara::ARAHostRef) override;
    std::unique_ptr<ara::ARARegionSequence> doCreateRegionSequence (ara::ARADocument*, ara::ARAHostRef) override;
    std::unique_ptr<ara::ARAAudioSource> doCreateAudioSource (ara::ARADocument*, ara::ARAHostRef) override;
    std::unique_ptr<ara::ARAAudioModification> doCreateAudioModification (ara::ARAAudioSource*, ara::ARAHostRef,
                                                                          const ara::ARAAudioModification*) override;
    std::unique_ptr<ara::ARAPlaybackRegion> doCreatePlaybackRegion (ara::ARAAudioModification*, ara::ARAHostRef) override;

    /* Archiving entry points; the store and restore members decide their answers. */
    bool doStoreObjectsToStream (ara::ARAOutputStream& output, const ara::ARAStoreObjectsFilter* filter) override;
    bool doRestoreObjectsFromStream (ara::ARAInputStream& input, const ara::ARARestoreObjectsFilter* filter) override;
};
