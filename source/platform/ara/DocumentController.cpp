/*
 * Receives the host's ARA document-control calls and keeps the plug-in's model in step. The
 * controller owns the document and every model object in per-kind lists of unique_ptr, while the
 * document and parent objects hold plain pointers that it links and unlinks. A create call gets
 * the object from a specialisation doCreate... hook, fills it from the host properties, links it
 * and announces it. A destroy call destroys children first, then announces, unlinks and frees.
 * Each notification goes to the specialisation and then to the object's listeners. Content-change
 * notices are queued and reach the host only in notifyModelUpdates, together with analysis
 * progress.
 */
#include "platform/ara/DocumentController.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/ARADocumentControllerSpecialisation.h"
#include "platform/ara/ARAInputStream.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/ARAOutputStream.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARARegionSequence.h"
#include "platform/ara/ContentReader.h"
#include "platform/ara/PlugInEntry.h"
#include "plugin/logging/Logging.h"

#include <algorithm>

namespace ara
{
namespace
{
    /** A throwing hook or listener must not unwind into the host. */
    template <typename Function>
    void callSafely (Function&& function)
    {
        // Standard exceptions are logged with their message and anything else without one, so a
        // failing callback never stops the caller.
        try
        {
            function();
        }
        catch (const std::exception& e)
        {
            logLine ("ERROR ARA callback failed: " + juce::String (e.what()));
        }
        catch (...)
        {
            logLine ("ERROR ARA callback failed");
        }
    }

    template <typename Value>
    void applyField (std::optional<Value>& target, const ARAPropertyField<Value>& field)
    {
        // An unset field leaves the current value untouched, so an update that omits the name or
        // colour keeps the old one.
        if (field.has_value())
            target = *field;
    }

    bool isHostCallValid (const void* object, const char* operation)
    {
        // A host call that names a null object is logged with the operation name, and the caller
        // returns without touching anything.
        if (object != nullptr)
            return true;

        logLine ("ERROR ARA host call without an object: " + juce::String (operation));
        return false;
    }
} // namespace

// A null host instance becomes an empty copy; its null archiving and model-update controllers are
// checked before each use.
DocumentController::DocumentController (ARADocumentControllerSpecialisation& owner,
                                        const PlugInEntry* entry,
                                        const ARADocumentControllerHostInstance* instance)
    : specialisation (owner),
      plugInEntry (entry),
      hostInstance (instance != nullptr ? *instance : ARADocumentControllerHostInstance {})
{
}

// The specialisation's own parts are gone by now, so nothing here calls a hook.
DocumentController::~DocumentController() = default;

template <typename Object, typename Listener, typename... Params, typename... Args>
void DocumentController::notify (Object* object, void (Listener::*callback) (Params...), Args&&... args)
{
    // The specialisation is told first, through the listener interface it derives from, then each
    // listener on the object. Each call is wrapped separately so one throwing receiver does not
    // stop the rest.
    callSafely ([&] { (static_cast<Listener&> (specialisation).*callback) (args...); });
    object->listeners.call ([&] (Listener& listener) { callSafely ([&] { (listener.*callback) (args...); }); });
}

template <typename Object>
void DocumentController::eraseFrom (std::vector<Object*>& list, const Object* object)
{
    // Removes every occurrence of the pointer from the list without freeing the object.
    list.erase (std::remove (list.begin(), list.end(), object), list.end());
}

template <typename Object>
void DocumentController::eraseOwned (std::vector<std::unique_ptr<Object>>& list, const Object* object)
{
    // Frees the owned object with a matching address; any plain pointer to it elsewhere dangles
    // afterwards, so every caller unlinks it first.
    list.erase (std::remove_if (list.begin(), list.end(), [object] (const auto& owned) { return owned.get() == object; }), list.end());
}

//==============================================================================
void DocumentController::notifyArchivingProgress (float value)
{
    // Progress is dropped without error when the host gave no archiving controller.
    if (hostInstance.archivingController != nullptr)
        hostInstance.archivingController->notifyDocumentArchivingProgress (value);
}

void DocumentController::notifyUnarchivingProgress (float value)
{
    if (hostInstance.archivingController != nullptr)
        hostInstance.archivingController->notifyDocumentUnarchivingProgress (value);
}

void DocumentController::notifyAudioModificationContentChanged (ARAAudioModification* modification, ARAContentUpdateScopes scopes,
                                                                bool notifyHost)
{
    // The host reference and a region-or-modification flag are captured now for delivery in the
    // next model-update round; plug-in listeners are told at once either way.
    if (notifyHost)
        contentNotices.push_back ({ modification, modification->getHostRef(), false, scopes.getFlags() });

    notify (modification, &ARAAudioModificationListener::didUpdateAudioModificationContent, modification, scopes);
}

void DocumentController::notifyPlaybackRegionContentChanged (ARAPlaybackRegion* region, ARAContentUpdateScopes scopes, bool notifyHost)
{
    if (notifyHost)
        contentNotices.push_back ({ region, region->getHostRef(), true, scopes.getFlags() });

    notify (region, &ARAPlaybackRegionListener::didUpdatePlaybackRegionContent, region, scopes);
}

void DocumentController::dropNoticesFor (const void* object)
{
    // Removes queued notices for an object about to be freed, so no notice is later sent for it.
    contentNotices.erase (std::remove_if (contentNotices.begin(), contentNotices.end(),
                                          [object] (const ContentNotice& notice) { return notice.object == object; }),
                          contentNotices.end());
}

//==============================================================================
void DocumentController::createDocument (const ARADocumentProperties& properties)
{
    jassert (document == nullptr);
    // The name is applied only when the host supplies one.
    document = specialisation.doCreateDocument();
    applyField (document->name, properties.name);
}

void DocumentController::destroyDocument()
{
    // Only the will-destroy notification is sent here; the document itself stays owned by this
    // controller.
    if (document != nullptr)
        notify (document.get(), &ARADocumentListener::willDestroyDocument, document.get());
}

void DocumentController::beginEditing()
{
    // A second begin is logged and ignored, and an end without a begin is treated the same way
    // below, so listeners see begin and end strictly paired.
    if (hostIsEditing)
    {
        logLine ("ERROR ARA host began editing twice");
        return;
    }

    hostIsEditing = true;
    notify (document.get(), &ARADocumentListener::willBeginEditing, document.get());
}

void DocumentController::endEditing()
{
    if (! hostIsEditing)
    {
        logLine ("ERROR ARA host ended editing without beginning");
        return;
    }

    hostIsEditing = false;
    notify (document.get(), &ARADocumentListener::didEndEditing, document.get());
}

void DocumentController::notifyModelUpdates()
{
    // Listeners are bracketed by will and did notifications around one round: analysis progress
    // first, then the queued content notices.
    notify (document.get(), &ARADocumentListener::willNotifyModelUpdates, document.get());

    // Without a model-update controller the host cannot hear anything: the round still
    // consumes what was queued, so nothing piles up.
    auto* controller = hostInstance.modelUpdateController;
    deliverAnalysisProgress (controller);
    deliverContentNotices (controller);

    notify (document.get(), &ARADocumentListener::didNotifyModelUpdates, document.get());
}

void DocumentController::deliverAnalysisProgress (ARAModelUpdateController* controller)
{
    // Sources are visited in document order; for each update the host hears it before the source's
    // listeners do.
    for (auto* source : document->audioSources)
    {
        source->progressTracker.deliver ([&] (ARAAnalysisProgressState state, float value)
        {
            if (controller != nullptr)
                controller->notifyAudioSourceAnalysisProgress (source->getHostRef(), state, value);

            notify (source, &ARAAudioSourceListener::didUpdateAudioSourceAnalysisProgress, source, state, value);
        });
    }
}

void DocumentController::deliverContentNotices (ARAModelUpdateController* controller)
{
    // The queue is swapped out before delivery, leaving contentNotices empty for anything queued
    // while the loop runs.
    const auto notices = std::exchange (contentNotices, {});

    if (controller == nullptr)
        return;

    for (const auto& notice : notices)
    {
        // The flags are those captured when the notice was queued, and no time range is passed.
        if (notice.isPlaybackRegion)
            controller->notifyPlaybackRegionContentChanged (notice.hostRef, nullptr, notice.flags);
        else
            controller->notifyAudioModificationContentChanged (notice.hostRef, nullptr, notice.flags);
    }
}

void DocumentController::updateDocumentProperties (const ARADocumentProperties& properties)
{
    notify (document.get(), &ARADocumentListener::willUpdateDocumentProperties, document.get(), &properties);
    // Listeners got the new properties before they are applied, so during that call they could
    // still compare them with the current name.
    applyField (document->name, properties.name);
    notify (document.get(), &ARADocumentListener::didUpdateDocumentProperties, document.get());
}

//==============================================================================
void DocumentController::sortMusicalContexts()
{
    // The stable sort keeps creation order among contexts with equal orderIndex.
    std::stable_sort (document->musicalContexts.begin(), document->musicalContexts.end(),
                      [] (const auto* a, const auto* b) { return a->orderIndex < b->orderIndex; });
}

ARAMusicalContext* DocumentController::createMusicalContext (ARAHostRef hostRef, const ARAMusicalContextProperties& properties)
{
    // The controller's list owns the new context; the document list gets a plain pointer and is
    // re-sorted at once.
    auto* context = musicalContexts.emplace_back (specialisation.doCreateMusicalContext (document.get(), hostRef)).get();
    applyField (context->name, properties.name);
    applyField (context->color, properties.color);
    context->orderIndex = properties.orderIndex;
    document->musicalContexts.push_back (context);
    sortMusicalContexts();
    // The addition is announced only once the context sits in the sorted document list.
    notify (document.get(), &ARADocumentListener::didAddMusicalContextToDocument, document.get(), context);
    return context;
}

void DocumentController::updateMusicalContextProperties (ARAMusicalContext* context, const ARAMusicalContextProperties& properties)
{
    if (! isHostCallValid (context, "updateMusicalContextProperties"))
        return;

    notify (context, &ARAMusicalContextListener::willUpdateMusicalContextProperties, context, &properties);
    // The reorder is detected before orderIndex is overwritten. The document list is re-sorted and
    // the reorder announced only then, after the did-update notification.
    const auto reordered = context->orderIndex != properties.orderIndex;
    applyField (context->name, properties.name);
    applyField (context->color, properties.color);
    context->orderIndex = properties.orderIndex;
    notify (context, &ARAMusicalContextListener::didUpdateMusicalContextProperties, context);

    if (reordered)
    {
        sortMusicalContexts();
        notify (document.get(), &ARADocumentListener::didReorderMusicalContextsInDocument, document.get());
    }
}

// The time range is not used; the raw flags are wrapped as scopes for the listeners.
void DocumentController::updateMusicalContextContent (ARAMusicalContext* context, const ARAContentTimeRange*, ARAContentUpdateFlags flags)
{
    if (isHostCallValid (context, "updateMusicalContextContent"))
        notify (context, &ARAMusicalContextListener::doUpdateMusicalContextContent, context, ARAContentUpdateScopes (flags));
}

void DocumentController::destroyMusicalContext (ARAMusicalContext* context)
{
    if (! isHostCallValid (context, "destroyMusicalContext"))
        return;

    // Both notifications run while the context is still linked and alive; unlinking and freeing
    // come afterwards.
    notify (document.get(), &ARADocumentListener::willRemoveMusicalContextFromDocument, document.get(), context);
    notify (context, &ARAMusicalContextListener::willDestroyMusicalContext, context);

    // A host should move its sequences away first; never leave them pointing at freed memory.
    for (auto* sequence : context->regionSequences)
        sequence->musicalContext = nullptr;

    // The document's plain pointer is removed before the owned context is freed.
    eraseFrom (document->musicalContexts, context);
    eraseOwned (musicalContexts, context);
}

//==============================================================================
void DocumentController::sortRegionSequences()
{
    std::stable_sort (document->regionSequences.begin(), document->regionSequences.end(),
                      [] (const auto* a, const auto* b) { return a->orderIndex < b->orderIndex; });
}

ARARegionSequence* DocumentController::createRegionSequence (ARAHostRef hostRef, const ARARegionSequenceProperties& properties)
{
    // The musical context comes straight from the host properties and may be null, leaving the
    // sequence in no context.
    auto* sequence = regionSequences.emplace_back (specialisation.doCreateRegionSequence (document.get(), hostRef)).get();
    applyField (sequence->name, properties.name);
    applyField (sequence->color, properties.color);
    sequence->orderIndex = properties.orderIndex;
    sequence->musicalContext = properties.musicalContext;
    document->regionSequences.push_back (sequence);
    sortRegionSequences();

    if (auto* context = sequence->musicalContext)
        context->regionSequences.push_back (sequence);

    // The document hears of the sequence before its context does.
    notify (document.get(), &ARADocumentListener::didAddRegionSequenceToDocument, document.get(), sequence);

    if (auto* context = sequence->musicalContext)
        notify (context, &ARAMusicalContextListener::didAddRegionSequenceToMusicalContext, context, sequence);

    return sequence;
}

void DocumentController::updateRegionSequenceProperties (ARARegionSequence* sequence, const ARARegionSequenceProperties& properties)
{
    if (! isHostCallValid (sequence, "updateRegionSequenceProperties"))
        return;

    notify (sequence, &ARARegionSequenceListener::willUpdateRegionSequenceProperties, sequence, &properties);

    auto* oldContext = sequence->musicalContext;
    auto* newContext = properties.musicalContext;
    // Both comparisons read the sequence's current values, so they must be taken before the
    // properties are applied below.
    const auto contextChanges = oldContext != newContext;
    const auto reordered = sequence->orderIndex != properties.orderIndex;

    // Example: moving from context A to B first warns A's listeners and removes the sequence from
    // A, then applies the properties, then adds it to B and tells B. Moving to null skips the add.
    if (contextChanges && oldContext != nullptr)
    {
        notify (oldContext, &ARAMusicalContextListener::willRemoveRegionSequenceFromMusicalContext, oldContext, sequence);
        eraseFrom (oldContext->regionSequences, sequence);
    }

    applyField (sequence->name, properties.name);
    applyField (sequence->color, properties.color);
    sequence->orderIndex = properties.orderIndex;
    sequence->musicalContext = newContext;

    if (contextChanges && newContext != nullptr)
    {
        newContext->regionSequences.push_back (sequence);
        notify (newContext, &ARAMusicalContextListener::didAddRegionSequenceToMusicalContext, newContext, sequence);
    }

    notify (sequence, &ARARegionSequenceListener::didUpdateRegionSequenceProperties, sequence);

    if (reordered)
    {
        sortRegionSequences();
        notify (document.get(), &ARADocumentListener::didReorderRegionSequencesInDocument, document.get());
    }
}

void DocumentController::destroyRegionSequence (ARARegionSequence* sequence)
{
    if (! isHostCallValid (sequence, "destroyRegionSequence"))
        return;

    // Iterates a copy so the loop does not depend on the sequence's list while listeners run. Each
    // region stays alive with its audio modification but loses its sequence pointer.
    for (auto* region : std::vector<ARAPlaybackRegion*> (sequence->playbackRegions))
    {
        notify (sequence, &ARARegionSequenceListener::willRemovePlaybackRegionFromRegionSequence, sequence, region);
        region->regionSequence = nullptr;
    }

    sequence->playbackRegions.clear();

    notify (document.get(), &ARADocumentListener::willRemoveRegionSequenceFromDocument, document.get(), sequence);

    if (auto* context = sequence->musicalContext)
    {
        notify (context, &ARAMusicalContextListener::willRemoveRegionSequenceFromMusicalContext, context, sequence);
        eraseFrom (context->regionSequences, sequence);
    }

    // The sequence is unlinked from the document and freed only after every notification.
    notify (sequence, &ARARegionSequenceListener::willDestroyRegionSequence, sequence);
    eraseFrom (document->regionSequences, sequence);
    eraseOwned (regionSequences, sequence);
}

//==============================================================================
void DocumentController::applyProperties (ARAAudioSource& source, const ARAAudioSourceProperties& properties)
{
    applyField (source.name, properties.name);
    source.persistentID = properties.persistentID;
    // Negative sample and channel counts from the host are clamped to zero.
    source.sampleCount = juce::jmax ((juce::int64) 0, properties.sampleCount);
    source.sampleRate = properties.sampleRate;
    source.channelCount = juce::jmax (0, (int) properties.channelCount);
    source.merits64Bit = properties.merits64BitSamples;
}

void DocumentController::applyProperties (ARAAudioModification& modification, const ARAAudioModificationProperties& properties)
{
    applyField (modification.name, properties.name);
    modification.persistentID = properties.persistentID;
}

void DocumentController::applyProperties (ARAPlaybackRegion& region, const ARAPlaybackRegionProperties& properties)
{
    region.transformationFlags = properties.transformationFlags;
    region.startInModificationTime = properties.startInModificationTime;
    region.durationInModificationTime = properties.durationInModificationTime;
    region.startInPlaybackTime = properties.startInPlaybackTime;
    region.durationInPlaybackTime = properties.durationInPlaybackTime;
    // The sequence pointer is overwritten here, so callers moving a region between sequences read
    // the old one first.
    region.regionSequence = properties.regionSequence;
    applyField (region.name, properties.name);
    applyField (region.color, properties.color);
}

ARAAudioSource* DocumentController::createAudioSource (ARAHostRef hostRef, const ARAAudioSourceProperties& properties)
{
    // Audio sources are not sorted; the document keeps them in creation order.
    auto* source = audioSources.emplace_back (specialisation.doCreateAudioSource (document.get(), hostRef)).get();
    applyProperties (*source, properties);
    document->audioSources.push_back (source);
    notify (document.get(), &ARADocumentListener::didAddAudioSourceToDocument, document.get(), source);
    return source;
}

void DocumentController::updateAudioSourceProperties (ARAAudioSource* source, const ARAAudioSourceProperties& properties)
{
    if (! isHostCallValid (source, "updateAudioSourceProperties"))
        return;

    notify (source, &ARAAudioSourceListener::willUpdateAudioSourceProperties, source, &properties);
    applyProperties (*source, properties);
    notify (source, &ARAAudioSourceListener::didUpdateAudioSourceProperties, source);
}

void DocumentController::updateAudioSourceContent (ARAAudioSource* source, const ARAContentTimeRange*, ARAContentUpdateFlags flags)
{
    if (isHostCallValid (source, "updateAudioSourceContent"))
        notify (source, &ARAAudioSourceListener::doUpdateAudioSourceContent, source, ARAContentUpdateScopes (flags));
}

void DocumentController::enableAudioSourceSamplesAccess (ARAAudioSource* source, bool enable)
{
    if (! isHostCallValid (source, "enableAudioSourceSamplesAccess"))
        return;

    notify (source, &ARAAudioSourceListener::willEnableAudioSourceSamplesAccess, source, enable);
    // Stored atomically with release order between the will and did notifications, so a reader
    // loading with acquire order also sees what was written before.
    source->sampleAccessEnabled.store (enable, std::memory_order_release);
    notify (source, &ARAAudioSourceListener::didEnableAudioSourceSamplesAccess, source, enable);
}

void DocumentController::deactivateAudioSourceForUndoHistory (ARAAudioSource* source, bool deactivate)
{
    if (! isHostCallValid (source, "deactivateAudioSourceForUndoHistory"))
        return;

    notify (source, &ARAAudioSourceListener::willDeactivateAudioSourceForUndoHistory, source, deactivate);
    source->deactivatedForUndoHistory = deactivate;
    notify (source, &ARAAudioSourceListener::didDeactivateAudioSourceForUndoHistory, source, deactivate);
}

void DocumentController::destroyAudioSource (ARAAudioSource* source)
{
    if (! isHostCallValid (source, "destroyAudioSource"))
        return;

    // Each modification is destroyed first, and with it its playback regions, so children are gone
    // before the parent. The copy is needed because each destroy erases from the list being
    // walked.
    for (auto* modification : std::vector<ARAAudioModification*> (source->audioModifications))
        destroyAudioModification (modification);

    // Document and source listeners run after the children are gone and before the source is
    // freed.
    notify (document.get(), &ARADocumentListener::willRemoveAudioSourceFromDocument, document.get(), source);
    notify (source, &ARAAudioSourceListener::willDestroyAudioSource, source);
    eraseFrom (document->audioSources, source);
    eraseOwned (audioSources, source);
}

//==============================================================================
ARAAudioModification* DocumentController::createAudioModification (ARAAudioSource* source, ARAHostRef hostRef,
                                                                   const ARAAudioModificationProperties& properties)
{
    if (! isHostCallValid (source, "createAudioModification"))
        return nullptr;

    // A null original marks a fresh modification; cloneAudioModification passes its original
    // instead so the hook can copy from it.
    auto* modification = audioModifications.emplace_back (specialisation.doCreateAudioModification (source, hostRef, nullptr)).get();
    applyProperties (*modification, properties);
    source->audioModifications.push_back (modification);
    notify (source, &ARAAudioSourceListener::didAddAudioModificationToAudioSource, source, modification);
    return modification;
}

ARAAudioModification* DocumentController::cloneAudioModification (ARAAudioModification* original, ARAHostRef hostRef,
                                                                  const ARAAudioModificationProperties& properties)
{
    if (! isHostCallValid (original, "cloneAudioModification"))
        return nullptr;

    // The clone always belongs to the same audio source as the original.
    auto* source = original->audioSource;
    auto* modification = audioModifications.emplace_back (specialisation.doCreateAudioModification (source, hostRef, original)).get();
    applyProperties (*modification, properties);
    source->audioModifications.push_back (modification);
    notify (source, &ARAAudioSourceListener::didAddAudioModificationToAudioSource, source, modification);
    return modification;
}

void DocumentController::updateAudioModificationProperties (ARAAudioModification* modification,
                                                            const ARAAudioModificationProperties& properties)
{
    if (! isHostCallValid (modification, "updateAudioModificationProperties"))
        return;

    notify (modification, &ARAAudioModificationListener::willUpdateAudioModificationProperties, modification, &properties);
    applyProperties (*modification, properties);
    notify (modification, &ARAAudioModificationListener::didUpdateAudioModificationProperties, modification);
}

void DocumentController::deactivateAudioModificationForUndoHistory (ARAAudioModification* modification, bool deactivate)
{
    if (! isHostCallValid (modification, "deactivateAudioModificationForUndoHistory"))
        return;

    notify (modification, &ARAAudioModificationListener::willDeactivateAudioModificationForUndoHistory, modification, deactivate);
    modification->deactivatedForUndoHistory = deactivate;
    notify (modification, &ARAAudioModificationListener::didDeactivateAudioModificationForUndoHistory, modification, deactivate);
}

void DocumentController::destroyAudioModification (ARAAudioModification* modification)
{
    if (! isHostCallValid (modification, "destroyAudioModification"))
        return;

    // Iterates a copy again, since destroyPlaybackRegion erases from
    // modification->playbackRegions.
    for (auto* region : std::vector<ARAPlaybackRegion*> (modification->playbackRegions))
        destroyPlaybackRegion (region);

    auto* source = modification->audioSource;
    notify (source, &ARAAudioSourceListener::willRemoveAudioModificationFromAudioSource, source, modification);
    notify (modification, &ARAAudioModificationListener::willDestroyAudioModification, modification);
    // Queued content notices for the modification are dropped before it is freed.
    dropNoticesFor (modification);
    eraseFrom (source->audioModifications, modification);
    eraseOwned (audioModifications, modification);
}

//==============================================================================
ARAPlaybackRegion* DocumentController::createPlaybackRegion (ARAAudioModification* modification, ARAHostRef hostRef,
                                                             const ARAPlaybackRegionProperties& properties)
{
    if (! isHostCallValid (modification, "createPlaybackRegion"))
        return nullptr;

    auto* region = playbackRegions.emplace_back (specialisation.doCreatePlaybackRegion (modification, hostRef)).get();
    applyProperties (*region, properties);

    modification->playbackRegions.push_back (region);
    notify (modification, &ARAAudioModificationListener::didAddPlaybackRegionToAudioModification, modification, region);

    // A region joins a sequence only when the host properties name one, and is announced to its
    // modification first.
    if (auto* sequence = region->regionSequence)
    {
        sequence->playbackRegions.push_back (region);
        notify (sequence, &ARARegionSequenceListener::didAddPlaybackRegionToRegionSequence, sequence, region);
    }

    return region;
}

void DocumentController::updatePlaybackRegionProperties (ARAPlaybackRegion* region, const ARAPlaybackRegionProperties& properties)
{
    if (! isHostCallValid (region, "updatePlaybackRegionProperties"))
        return;

    notify (region, &ARAPlaybackRegionListener::willUpdatePlaybackRegionProperties, region, &properties);

    auto* oldSequence = region->regionSequence;
    auto* newSequence = properties.regionSequence;
    // The old sequence is warned and unlinked before applyProperties replaces the pointer, and the
    // new one is linked after, the same order used for sequences and contexts.
    const auto sequenceChanges = oldSequence != newSequence;

    if (sequenceChanges && oldSequence != nullptr)
    {
        notify (oldSequence, &ARARegionSequenceListener::willRemovePlaybackRegionFromRegionSequence, oldSequence, region);
        eraseFrom (oldSequence->playbackRegions, region);
    }

    applyProperties (*region, properties);

    if (sequenceChanges && newSequence != nullptr)
    {
        newSequence->playbackRegions.push_back (region);
        notify (newSequence, &ARARegionSequenceListener::didAddPlaybackRegionToRegionSequence, newSequence, region);
    }

    notify (region, &ARAPlaybackRegionListener::didUpdatePlaybackRegionProperties, region);
}

void DocumentController::destroyPlaybackRegion (ARAPlaybackRegion* region)
{
    if (! isHostCallValid (region, "destroyPlaybackRegion"))
        return;

    if (auto* sequence = region->regionSequence)
    {
        notify (sequence, &ARARegionSequenceListener::willRemovePlaybackRegionFromRegionSequence, sequence, region);
        eraseFrom (sequence->playbackRegions, region);
    }

    auto* modification = region->audioModification;
    notify (modification, &ARAAudioModificationListener::willRemovePlaybackRegionFromAudioModification, modification, region);
    notify (region, &ARAPlaybackRegionListener::willDestroyPlaybackRegion, region);
    // Queued content notices for the region are dropped before it is freed.
    dropNoticesFor (region);
    eraseFrom (modification->playbackRegions, region);
    eraseOwned (playbackRegions, region);
}

//==============================================================================
ContentReader* DocumentController::keepContentReader (std::unique_ptr<ContentReader> reader)
{
    // Readers handed to the host stay owned here until destroyContentReader; a null reader from a
    // hook is passed on without being stored.
    return reader != nullptr ? contentReaders.emplace_back (std::move (reader)).get() : nullptr;
}

bool DocumentController::isAudioSourceContentAvailable (const ARAAudioSource* source, ARAContentType type)
{
    // This and the other content and algorithm queries pass straight to the specialisation's hooks
    // without checking their arguments.
    return specialisation.doIsAudioSourceContentAvailable (source, type);
}

ARAContentGrade DocumentController::getAudioSourceContentGrade (const ARAAudioSource* source, ARAContentType type)
{
    return specialisation.doGetAudioSourceContentGrade (source, type);
}

ContentReader* DocumentController::createAudioSourceContentReader (ARAAudioSource* source, ARAContentType type,
                                                                   const ARAContentTimeRange* range)
{
    return keepContentReader (specialisation.doCreateAudioSourceContentReader (source, type, range));
}

bool DocumentController::isAudioModificationContentAvailable (const ARAAudioModification* modification, ARAContentType type)
{
    return specialisation.doIsAudioModificationContentAvailable (modification, type);
}

ARAContentGrade DocumentController::getAudioModificationContentGrade (const ARAAudioModification* modification, ARAContentType type)
{
    return specialisation.doGetAudioModificationContentGrade (modification, type);
}

ContentReader* DocumentController::createAudioModificationContentReader (ARAAudioModification* modification, ARAContentType type,
                                                                         const ARAContentTimeRange* range)
{
    return keepContentReader (specialisation.doCreateAudioModificationContentReader (modification, type, range));
}

bool DocumentController::isPlaybackRegionContentAvailable (const ARAPlaybackRegion* region, ARAContentType type)
{
    return specialisation.doIsPlaybackRegionContentAvailable (region, type);
}

ARAContentGrade DocumentController::getPlaybackRegionContentGrade (const ARAPlaybackRegion* region, ARAContentType type)
{
    return specialisation.doGetPlaybackRegionContentGrade (region, type);
}

ContentReader* DocumentController::createPlaybackRegionContentReader (ARAPlaybackRegion* region, ARAContentType type,
                                                                      const ARAContentTimeRange* range)
{
    return keepContentReader (specialisation.doCreatePlaybackRegionContentReader (region, type, range));
}

void DocumentController::destroyContentReader (ContentReader* reader)
{
    // Freeing goes by address; an address that is not in the list changes nothing.
    eraseOwned (contentReaders, reader);
}

bool DocumentController::isAudioSourceContentAnalysisIncomplete (const ARAAudioSource* source, ARAContentType type)
{
    return specialisation.doIsAudioSourceContentAnalysisIncomplete (source, type);
}

void DocumentController::requestAudioSourceContentAnalysis (ARAAudioSource* source, const std::vector<ARAContentType>& types)
{
    specialisation.doRequestAudioSourceContentAnalysis (source, types);
}

juce::int32 DocumentController::getProcessingAlgorithmsCount()
{
    return specialisation.doGetProcessingAlgorithmsCount();
}

const ARAProcessingAlgorithmProperties* DocumentController::getProcessingAlgorithmProperties (juce::int32 algorithmIndex)
{
    return specialisation.doGetProcessingAlgorithmProperties (algorithmIndex);
}

juce::int32 DocumentController::getProcessingAlgorithmForAudioSource (const ARAAudioSource* source)
{
    return specialisation.doGetProcessingAlgorithmForAudioSource (source);
}

void DocumentController::requestProcessingAlgorithmForAudioSource (ARAAudioSource* source, juce::int32 algorithmIndex)
{
    specialisation.doRequestProcessingAlgorithmForAudioSource (source, algorithmIndex);
}

//==============================================================================
bool DocumentController::storeObjectsToArchive (ARAHostRef archiveWriter, const ARAStoreObjectsFilter* filter)
{
    // With no archiving controller there is nothing to write through, so storing fails at once.
    if (hostInstance.archivingController == nullptr)
    {
        logLine ("ERROR ARA host offers no archiving controller");
        return false;
    }

    ARAOutputStream stream (*hostInstance.archivingController, archiveWriter);
    auto stored = false;
    // A throwing hook leaves stored false, and a stream write failure makes the result false even
    // when the hook reports success.
    callSafely ([&] { stored = specialisation.doStoreObjectsToStream (stream, filter); });
    return stored && ! stream.failed();
}

bool DocumentController::restoreObjectsFromArchive (ARAHostRef archiveReader, const ARARestoreObjectsFilter* filter)
{
    if (hostInstance.archivingController == nullptr)
    {
        logLine ("ERROR ARA host offers no archiving controller");
        return false;
    }

    // The archive ID is checked only when a plug-in entry was given; without one, any archive
    // reaches the hook.
    if (plugInEntry != nullptr)
    {
        const auto archiveID = hostInstance.archivingController->getDocumentArchiveID (archiveReader);

        // An archive whose ID the factory configuration rejects is logged with that ID and never
        // reaches the hook.
        if (! plugInEntry->getFactoryConfiguration().isCompatibleDocumentArchiveID (archiveID))
        {
            logLine ("ERROR ARA archive of an unknown kind: " + archiveID);
            return false;
        }
    }

    ARAInputStream stream (*hostInstance.archivingController, archiveReader);
    auto restored = false;
    // The result is just the hook's return value; a throwing hook yields false.
    callSafely ([&] { restored = specialisation.doRestoreObjectsFromStream (stream, filter); });
    return restored;
}
} // namespace ara
