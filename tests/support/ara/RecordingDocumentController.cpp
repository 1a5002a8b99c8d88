/*
 * Implements the recording controller's hooks. Every framework callback appends its own name to
 * calls and otherwise does nothing. The five creation hooks record their name and then hand
 * construction to the base specialisation. Archiving goes to whatever store and restore functions
 * a test installs. Because only names are kept, a test checks which hooks ran and in what order,
 * not which objects they concerned.
 */
#include "support/ara/RecordingDocumentController.h"

#include <algorithm>

using namespace ara;

// std::find gives the first match, so later duplicates are kept in the result; if name was never
// recorded, first is end and the result is empty. For example, calls {a, b, a, c} with name b
// gives {b, a, c}, and with name a gives all four.
std::vector<juce::String> RecordingDocumentController::callsFrom (const juce::String& name) const
{
    const auto first = std::find (calls.begin(), calls.end(), name);
    return { first, calls.end() };
}

// The editing pair brackets a host edit; comparing callsFrom ("willBeginEditing") with an expected
// list checks the hooks of the latest edit only.
void RecordingDocumentController::willBeginEditing (ARADocument*)
{
    calls.push_back ("willBeginEditing");
}

void RecordingDocumentController::didEndEditing (ARADocument*)
{
    calls.push_back ("didEndEditing");
}

// This will/did pair lets a test see which hooks fell inside one round of model update
// notifications.
void RecordingDocumentController::willNotifyModelUpdates (ARADocument*)
{
    calls.push_back ("willNotifyModelUpdates");
}

void RecordingDocumentController::didNotifyModelUpdates (ARADocument*)
{
    calls.push_back ("didNotifyModelUpdates");
}

// Property hooks come in will/did pairs; any hook recorded between the two names ran during that
// update.
void RecordingDocumentController::willUpdateDocumentProperties (ARADocument*, const ARADocumentProperties*)
{
    calls.push_back ("willUpdateDocumentProperties");
}

void RecordingDocumentController::didUpdateDocumentProperties (ARADocument*)
{
    calls.push_back ("didUpdateDocumentProperties");
}

// Added and removed objects are not identified, so adding two contexts records two identical
// entries.
void RecordingDocumentController::didAddMusicalContextToDocument (ARADocument*, ARAMusicalContext*)
{
    calls.push_back ("didAddMusicalContextToDocument");
}

void RecordingDocumentController::willRemoveMusicalContextFromDocument (ARADocument*, ARAMusicalContext*)
{
    calls.push_back ("willRemoveMusicalContextFromDocument");
}

// Reorder hooks receive only the document, so nothing about the new order is kept.
void RecordingDocumentController::didReorderMusicalContextsInDocument (ARADocument*)
{
    calls.push_back ("didReorderMusicalContextsInDocument");
}

void RecordingDocumentController::didAddRegionSequenceToDocument (ARADocument*, ARARegionSequence*)
{
    calls.push_back ("didAddRegionSequenceToDocument");
}

void RecordingDocumentController::willRemoveRegionSequenceFromDocument (ARADocument*, ARARegionSequence*)
{
    calls.push_back ("willRemoveRegionSequenceFromDocument");
}

void RecordingDocumentController::didReorderRegionSequencesInDocument (ARADocument*)
{
    calls.push_back ("didReorderRegionSequencesInDocument");
}

void RecordingDocumentController::didAddAudioSourceToDocument (ARADocument*, ARAAudioSource*)
{
    calls.push_back ("didAddAudioSourceToDocument");
}

void RecordingDocumentController::willRemoveAudioSourceFromDocument (ARADocument*, ARAAudioSource*)
{
    calls.push_back ("willRemoveAudioSourceFromDocument");
}

void RecordingDocumentController::willDestroyDocument (ARADocument*)
{
    calls.push_back ("willDestroyDocument");
}

// Musical context hooks mirror the document ones: only names are kept, and the properties pointer
// is not read.
void RecordingDocumentController::willUpdateMusicalContextProperties (ARAMusicalContext*, const ARAMusicalContextProperties*)
{
    calls.push_back ("willUpdateMusicalContextProperties");
}

void RecordingDocumentController::didUpdateMusicalContextProperties (ARAMusicalContext*)
{
    calls.push_back ("didUpdateMusicalContextProperties");
}

// The update scopes are dropped, so a content update of any scope records the same name.
void RecordingDocumentController::doUpdateMusicalContextContent (ARAMusicalContext*, ARAContentUpdateScopes)
{
    calls.push_back ("doUpdateMusicalContextContent");
}

void RecordingDocumentController::didAddRegionSequenceToMusicalContext (ARAMusicalContext*, ARARegionSequence*)
{
    calls.push_back ("didAddRegionSequenceToMusicalContext");
}

void RecordingDocumentController::willRemoveRegionSequenceFromMusicalContext (ARAMusicalContext*, ARARegionSequence*)
{
    calls.push_back ("willRemoveRegionSequenceFromMusicalContext");
}

void RecordingDocumentController::willDestroyMusicalContext (ARAMusicalContext*)
{
    calls.push_back ("willDestroyMusicalContext");
}

// Region sequence hooks; the new properties passed to the will hook are not read.
void RecordingDocumentController::willUpdateRegionSequenceProperties (ARARegionSequence*, const ARARegionSequenceProperties*)
{
    calls.push_back ("willUpdateRegionSequenceProperties");
}

void RecordingDocumentController::didUpdateRegionSequenceProperties (ARARegionSequence*)
{
    calls.push_back ("didUpdateRegionSequenceProperties");
}

void RecordingDocumentController::didAddPlaybackRegionToRegionSequence (ARARegionSequence*, ARAPlaybackRegion*)
{
    calls.push_back ("didAddPlaybackRegionToRegionSequence");
}

void RecordingDocumentController::willRemovePlaybackRegionFromRegionSequence (ARARegionSequence*, ARAPlaybackRegion*)
{
    calls.push_back ("willRemovePlaybackRegionFromRegionSequence");
}

void RecordingDocumentController::willDestroyRegionSequence (ARARegionSequence*)
{
    calls.push_back ("willDestroyRegionSequence");
}

// Audio source hooks keep no reference to the source, so the record stays meaningful after the
// source is destroyed.
void RecordingDocumentController::willUpdateAudioSourceProperties (ARAAudioSource*, const ARAAudioSourceProperties*)
{
    calls.push_back ("willUpdateAudioSourceProperties");
}

void RecordingDocumentController::didUpdateAudioSourceProperties (ARAAudioSource*)
{
    calls.push_back ("didUpdateAudioSourceProperties");
}

void RecordingDocumentController::doUpdateAudioSourceContent (ARAAudioSource*, ARAContentUpdateScopes)
{
    calls.push_back ("doUpdateAudioSourceContent");
}

// State and progress value are dropped, so a test can count these entries but cannot check the
// fraction reported.
void RecordingDocumentController::didUpdateAudioSourceAnalysisProgress (ARAAudioSource*, ARAAnalysisProgressState, float)
{
    calls.push_back ("didUpdateAudioSourceAnalysisProgress");
}

// The enable flag is dropped, so enabling and disabling record the same name.
void RecordingDocumentController::willEnableAudioSourceSamplesAccess (ARAAudioSource*, bool)
{
    calls.push_back ("willEnableAudioSourceSamplesAccess");
}

void RecordingDocumentController::didEnableAudioSourceSamplesAccess (ARAAudioSource*, bool)
{
    calls.push_back ("didEnableAudioSourceSamplesAccess");
}

// The deactivate flag is dropped as well, so deactivating and reactivating look alike in calls.
void RecordingDocumentController::willDeactivateAudioSourceForUndoHistory (ARAAudioSource*, bool)
{
    calls.push_back ("willDeactivateAudioSourceForUndoHistory");
}

void RecordingDocumentController::didDeactivateAudioSourceForUndoHistory (ARAAudioSource*, bool)
{
    calls.push_back ("didDeactivateAudioSourceForUndoHistory");
}

void RecordingDocumentController::didAddAudioModificationToAudioSource (ARAAudioSource*, ARAAudioModification*)
{
    calls.push_back ("didAddAudioModificationToAudioSource");
}

void RecordingDocumentController::willRemoveAudioModificationFromAudioSource (ARAAudioSource*, ARAAudioModification*)
{
    calls.push_back ("willRemoveAudioModificationFromAudioSource");
}

void RecordingDocumentController::willDestroyAudioSource (ARAAudioSource*)
{
    calls.push_back ("willDestroyAudioSource");
}

// Audio modification hooks follow the same will/did and destroy pattern as the levels above.
void RecordingDocumentController::willUpdateAudioModificationProperties (ARAAudioModification*, const ARAAudioModificationProperties*)
{
    calls.push_back ("willUpdateAudioModificationProperties");
}

void RecordingDocumentController::didUpdateAudioModificationProperties (ARAAudioModification*)
{
    calls.push_back ("didUpdateAudioModificationProperties");
}

void RecordingDocumentController::didUpdateAudioModificationContent (ARAAudioModification*, ARAContentUpdateScopes)
{
    calls.push_back ("didUpdateAudioModificationContent");
}

void RecordingDocumentController::willDeactivateAudioModificationForUndoHistory (ARAAudioModification*, bool)
{
    calls.push_back ("willDeactivateAudioModificationForUndoHistory");
}

void RecordingDocumentController::didDeactivateAudioModificationForUndoHistory (ARAAudioModification*, bool)
{
    calls.push_back ("didDeactivateAudioModificationForUndoHistory");
}

void RecordingDocumentController::didAddPlaybackRegionToAudioModification (ARAAudioModification*, ARAPlaybackRegion*)
{
    calls.push_back ("didAddPlaybackRegionToAudioModification");
}

void RecordingDocumentController::willRemovePlaybackRegionFromAudioModification (ARAAudioModification*, ARAPlaybackRegion*)
{
    calls.push_back ("willRemovePlaybackRegionFromAudioModification");
}

void RecordingDocumentController::willDestroyAudioModification (ARAAudioModification*)
{
    calls.push_back ("willDestroyAudioModification");
}

// Playback region hooks are the last level of the object tree.
void RecordingDocumentController::willUpdatePlaybackRegionProperties (ARAPlaybackRegion*, const ARAPlaybackRegionProperties*)
{
    calls.push_back ("willUpdatePlaybackRegionProperties");
}

void RecordingDocumentController::didUpdatePlaybackRegionProperties (ARAPlaybackRegion*)
{
    calls.push_back ("didUpdatePlaybackRegionProperties");
}

void RecordingDocumentController::didUpdatePlaybackRegionContent (ARAPlaybackRegion*, ARAContentUpdateScopes)
{
    calls.push_back ("didUpdatePlaybackRegionContent");
}

void RecordingDocumentController::willDestroyPlaybackRegion (ARAPlaybackRegion*)
{
    calls.push_back ("willDestroyPlaybackRegion");
}

// The name is recorded before delegating, so it is in calls even when the base returns no object.
// The object returned is whatever the base specialisation builds.
std::unique_ptr<ARAMusicalContext> RecordingDocumentController::doCreateMusicalContext (ARADocument* document, ARAHostRef hostRef)
{
    calls.push_back ("doCreateMusicalContext");
    return ARADocumentControllerSpecialisation::doCreateMusicalContext (document, hostRef);
}

std::unique_ptr<ARARegionSequence> RecordingDocumentController::doCreateRegionSequence (ARADocument* document, ARAHostRef hostRef)
{
    calls.push_back ("doCreateRegionSequence");
    return ARADocumentControllerSpecialisation::doCreateRegionSequence (document, hostRef);
}

std::unique_ptr<ARAAudioSource> RecordingDocumentController::doCreateAudioSource (ARADocument* document, ARAHostRef hostRef)
{
    calls.push_back ("doCreateAudioSource");
    return ARADocumentControllerSpecialisation::doCreateAudioSource (document, hostRef);
}

// clone is passed through unchanged, so a plain create and a clone record the same name.
std::unique_ptr<ARAAudioModification> RecordingDocumentController::doCreateAudioModification (ARAAudioSource* source, ARAHostRef hostRef,
                                                                                              const ARAAudioModification* clone)
{
    calls.push_back ("doCreateAudioModification");
    return ARADocumentControllerSpecialisation::doCreateAudioModification (source, hostRef, clone);
}

std::unique_ptr<ARAPlaybackRegion> RecordingDocumentController::doCreatePlaybackRegion (ARAAudioModification* modification, ARAHostRef hostRef)
{
    calls.push_back ("doCreatePlaybackRegion");
    return ARADocumentControllerSpecialisation::doCreatePlaybackRegion (modification, hostRef);
}

// Without a store function this reports success having written nothing to output; with one, that
// function's result is the answer.
bool RecordingDocumentController::doStoreObjectsToStream (ARAOutputStream& output, const ARAStoreObjectsFilter* filter)
{
    return store == nullptr || store (output, filter);
}

// The same rule holds for restoring: with no function set, restoring succeeds without reading from
// input.
bool RecordingDocumentController::doRestoreObjectsFromStream (ARAInputStream& input, const ARARestoreObjectsFilter* filter)
{
    return restore == nullptr || restore (input, filter);
}
