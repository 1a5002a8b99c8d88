/*
 * Forward-declares the six model classes and their property structs, then declares one listener
 * interface per model object. A listener derives from an interface and overrides only the
 * callbacks it needs. Each callback takes the object it is about as its first argument, so one
 * listener can observe several objects of the same kind.
 */
#pragma once

#include "platform/ara/ARATypes.h"

#include <vector>

namespace ara
{
// Declarations only: every callback takes these types by pointer, so their full definitions are
// not needed here.
class ARADocument;
class ARAMusicalContext;
class ARARegionSequence;
class ARAAudioSource;
class ARAAudioModification;
class ARAPlaybackRegion;

// Only the "will update" callbacks use these, through a const pointer to the host's incoming
// values.
struct ARADocumentProperties;
struct ARAMusicalContextProperties;
struct ARARegionSequenceProperties;
struct ARAAudioSourceProperties;
struct ARAAudioModificationProperties;
struct ARAPlaybackRegionProperties;

/* The listener interfaces of the six model objects. Every callback runs on the message
   thread and has an empty default. For each event the document-controller specialisation
   is called first, then the listeners registered on the object (see DocumentController.h
   for the order of the callbacks of each host operation).
*/

class ARADocumentListener
{
public:
    // Virtual so that a listener deleted through a base pointer runs its derived destructor.
    virtual ~ARADocumentListener() = default;

    virtual void willBeginEditing (ARADocument*) {}
    virtual void didEndEditing (ARADocument*) {}
    virtual void willNotifyModelUpdates (ARADocument*) {}
    virtual void didNotifyModelUpdates (ARADocument*) {}
    // In the properties, each ARAPropertyField has an empty outer optional when the host left that
    // field out, in which case the object keeps its current value.
    virtual void willUpdateDocumentProperties (ARADocument*, const ARADocumentProperties*) {}
    virtual void didUpdateDocumentProperties (ARADocument*) {}
    // The second argument is the child object being added or removed; the first is always the
    // document.
    virtual void didAddMusicalContextToDocument (ARADocument*, ARAMusicalContext*) {}
    virtual void willRemoveMusicalContextFromDocument (ARADocument*, ARAMusicalContext*) {}
    // No order is passed; the contexts' getOrderIndex values are what carry it.
    virtual void didReorderMusicalContextsInDocument (ARADocument*) {}
    virtual void didAddRegionSequenceToDocument (ARADocument*, ARARegionSequence*) {}
    virtual void willRemoveRegionSequenceFromDocument (ARADocument*, ARARegionSequence*) {}
    virtual void didReorderRegionSequencesInDocument (ARADocument*) {}
    virtual void didAddAudioSourceToDocument (ARADocument*, ARAAudioSource*) {}
    virtual void willRemoveAudioSourceFromDocument (ARADocument*, ARAAudioSource*) {}
    virtual void willDestroyDocument (ARADocument*) {}
};

class ARAMusicalContextListener
{
public:
    virtual ~ARAMusicalContextListener() = default;

    // Unlike the object's own name and colour, the name and colour here are ARAPropertyField
    // values, so "left out" and "set to none" can be told apart.
    virtual void willUpdateMusicalContextProperties (ARAMusicalContext*, const ARAMusicalContextProperties*) {}
    virtual void didUpdateMusicalContextProperties (ARAMusicalContext*) {}
    // The scopes say which content changed: built from onlyNotesChanged (29), affectNotes() is
    // true and affectSamples, affectTiming, affectTuning and affectHarmonies are all false; built
    // from 0, all five are true.
    virtual void doUpdateMusicalContextContent (ARAMusicalContext*, ARAContentUpdateScopes) {}
    virtual void didAddRegionSequenceToMusicalContext (ARAMusicalContext*, ARARegionSequence*) {}
    virtual void willRemoveRegionSequenceFromMusicalContext (ARAMusicalContext*, ARARegionSequence*) {}
    virtual void willDestroyMusicalContext (ARAMusicalContext*) {}
};

class ARARegionSequenceListener
{
public:
    virtual ~ARARegionSequenceListener() = default;

    // The properties carry a musicalContext pointer, so an update can move the sequence to another
    // context.
    virtual void willUpdateRegionSequenceProperties (ARARegionSequence*, const ARARegionSequenceProperties*) {}
    virtual void didUpdateRegionSequenceProperties (ARARegionSequence*) {}
    // Called with the region that joins this sequence, after it is added.
    virtual void didAddPlaybackRegionToRegionSequence (ARARegionSequence*, ARAPlaybackRegion*) {}
    virtual void willRemovePlaybackRegionFromRegionSequence (ARARegionSequence*, ARAPlaybackRegion*) {}
    virtual void willDestroyRegionSequence (ARARegionSequence*) {}
};

class ARAAudioSourceListener
{
public:
    virtual ~ARAAudioSourceListener() = default;

    virtual void willUpdateAudioSourceProperties (ARAAudioSource*, const ARAAudioSourceProperties*) {}
    virtual void didUpdateAudioSourceProperties (ARAAudioSource*) {}
    virtual void doUpdateAudioSourceContent (ARAAudioSource*, ARAContentUpdateScopes) {}
    // Receives one of the three ARAAnalysisProgressState phases together with a float value.
    virtual void didUpdateAudioSourceAnalysisProgress (ARAAudioSource*, ARAAnalysisProgressState, float) {}
    virtual void willEnableAudioSourceSamplesAccess (ARAAudioSource*, bool) {}
    virtual void didEnableAudioSourceSamplesAccess (ARAAudioSource*, bool) {}
    virtual void willDeactivateAudioSourceForUndoHistory (ARAAudioSource*, bool) {}
    virtual void didDeactivateAudioSourceForUndoHistory (ARAAudioSource*, bool) {}
    // The second argument is the modification joining or leaving this source; a source may hold
    // several.
    virtual void didAddAudioModificationToAudioSource (ARAAudioSource*, ARAAudioModification*) {}
    virtual void willRemoveAudioModificationFromAudioSource (ARAAudioSource*, ARAAudioModification*) {}
    virtual void willDestroyAudioSource (ARAAudioSource*) {}
};

class ARAAudioModificationListener
{
public:
    virtual ~ARAAudioModificationListener() = default;

    virtual void willUpdateAudioModificationProperties (ARAAudioModification*, const ARAAudioModificationProperties*) {}
    virtual void didUpdateAudioModificationProperties (ARAAudioModification*) {}
    // Carries the same ARAContentUpdateScopes as the context and source content calls, so a
    // listener can skip work for scopes reported unchanged.
    virtual void didUpdateAudioModificationContent (ARAAudioModification*, ARAContentUpdateScopes) {}
    virtual void willDeactivateAudioModificationForUndoHistory (ARAAudioModification*, bool) {}
    virtual void didDeactivateAudioModificationForUndoHistory (ARAAudioModification*, bool) {}
    virtual void didAddPlaybackRegionToAudioModification (ARAAudioModification*, ARAPlaybackRegion*) {}
    virtual void willRemovePlaybackRegionFromAudioModification (ARAAudioModification*, ARAPlaybackRegion*) {}
    virtual void willDestroyAudioModification (ARAAudioModification*) {}
};

class ARAPlaybackRegionListener
{
public:
    virtual ~ARAPlaybackRegionListener() = default;

    // The properties' regionSequence pointer can move the region to another sequence, or to none
    // when null.
    virtual void willUpdatePlaybackRegionProperties (ARAPlaybackRegion*, const ARAPlaybackRegionProperties*) {}
    virtual void didUpdatePlaybackRegionProperties (ARAPlaybackRegion*) {}
    // Receives the scopes passed to ARAPlaybackRegion::notifyContentChanged.
    virtual void didUpdatePlaybackRegionContent (ARAPlaybackRegion*, ARAContentUpdateScopes) {}
    virtual void willDestroyPlaybackRegion (ARAPlaybackRegion*) {}
};
} // namespace ara
