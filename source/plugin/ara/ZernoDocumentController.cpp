/*
 * Keeps the PitchModel in step with the host's ARA document: sequences map to groups by track
 * name, and regions map to layers under "track|RegionKey". Host edits hold processingLock's write
 * side from willBeginEditing to didEndEditing, which then starts queued analyses. Results are
 * folded in at willNotifyModelUpdates when no host edit runs. Colour changes reach the model
 * through posted calls that hold `self` weakly. Sample-access switches, source removal and undo
 * deactivation cancel or hold back the tasks of the affected source.
 */
#include "plugin/ara/ZernoDocumentController.h"

#include "model/SongDataModelAra.h"
#include "plugin/logging/Logging.h"
#include "plugin/ara/ZernoAraAudioModification.h"
#include "plugin/ara/ZernoAraAudioSource.h"
#include "plugin/ara/ZernoAraEditorRenderer.h"
#include "playback/renderers/ZernoAraPlaybackRenderer.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::uint32 toArgb (const ara::ARAColor& colour)
{
    return colour.toColour().getARGB();
}

/** Whether a "will update" colour field changes the object's colour. */
bool colourChanges (const ara::ARAPropertyField<ara::ARAColor>& field, const std::optional<ara::ARAColor>& current)
{
    // An absent field means the host does not touch the colour. A present one is compared with the
    // current optional, so setting or clearing a colour both count as a change.
    return field.has_value() && *field != current;
}
} // namespace

ZernoDocumentController::ZernoDocumentController (const ara::PlugInEntry* entry, const ara::ARADocumentControllerHostInstance* instance)
    : ara::ARADocumentControllerSpecialisation (entry, instance)
{
    // Each tick of collectionTimer runs collectionTick.
    collectionTimer.setCallback ([this] { collectionTick(); });
    setSongModel (std::make_unique<SongDataModelAra>());
    // The model's analysis requests (analyzeTrackNotes and the rest) reach this controller through
    // these callbacks.
    getPitchModel().setCallbacks (this);
}

ZernoDocumentController::~ZernoDocumentController()
{
    // The timer is stopped first so that collectionTick cannot run while the tasks are torn down.
    collectionTimer.stopTimer();

    // No worker may outlive the controller or the host readers it reads through.
    pendingNoteTasks.clear();

    // Each running task is cancelled and loses its host readers before finishNoteTask runs on it.
    for (auto& task : runningNoteTasks)
    {
        task->cancelAnalysis();
        task->readers.clear();
        finishNoteTask (*task);
    }

    runningNoteTasks.clear();
    pendingSpectrogramTasks.clear();

    for (auto& task : runningSpectrogramTasks)
    {
        task->cancelAnalysis();
        task->readers.clear();
        finishSpectrogramTask (*task);
    }

    runningSpectrogramTasks.clear();
    // This detaches the model so that it no longer calls into a controller being destroyed.
    getPitchModel().setCallbacks (nullptr);
    logLine ("Ara DocController closing");
    // Resetting expires the weak pointers held by posted colour changes, so any still queued do
    // nothing.
    self.reset();
}

//==============================================================================
juce::String ZernoDocumentController::getTrackName (const ara::ARARegionSequence* sequence)
{
    // A null sequence gives an empty name, while an unnamed one gives "no name".
    if (sequence == nullptr)
        return {};

    return PitchModel::stripKeySeparator (sequence->getName().value_or ("no name"));
}

juce::String ZernoDocumentController::getRegionKey (const ara::ARAPlaybackRegion* region) const
{
    // find returns null for a region that was never given a key.
    const auto* key = regionKeys.find (region);
    return key != nullptr ? juce::String (*key) : juce::String();
}

std::string ZernoDocumentController::getRegionGroupKey (const ara::ARAPlaybackRegion* region) const
{
    // The region must not be null. For track "Bass" and key "k", the result is "Bass|k".
    const auto* sequence = region->getRegionSequence();

    if (sequence == nullptr)
        return {};

    return (getTrackName (sequence) + "|" + getRegionKey (region)).toStdString();
}

std::shared_ptr<AAudioToPitch::OutputResults> ZernoDocumentController::getRegionResults (const ara::ARAPlaybackRegion* region) const
{
    const auto groupKey = getRegionGroupKey (region);

    if (groupKey.empty())
        return {};

    // The const_cast lets this const lookup reach getPitchModel.
    return const_cast<ZernoDocumentController*> (this)->getPitchModel().getLayer (groupKey);
}

ara::ARARegionSequence* ZernoDocumentController::findRegionSequence (const juce::String& trackName) const
{
    // The search is linear in document order, so when several sequences share a track name the
    // earliest one wins.
    for (auto* sequence : getDocument()->getRegionSequences())
        if (getTrackName (sequence) == trackName)
            return sequence;

    return nullptr;
}

ara::ARAPlaybackRegion* ZernoDocumentController::findPlaybackRegion (const ara::ARARegionSequence* sequence, const juce::String& key) const
{
    if (sequence == nullptr)
        return nullptr;

    // A region without a key matches the empty key.
    for (auto* region : sequence->getPlaybackRegions())
        if (getRegionKey (region) == key)
            return region;

    return nullptr;
}

juce::String ZernoDocumentController::getUnusedTrackName() const
{
    // Every sequence edited by an open editor is struck from a copy of the list. For sequences A,
    // B and C with editors on A and C, the result is "B".
    auto sequences = getDocument()->getRegionSequences();

    for (auto* editor : getOpenEditors())
    {
        if (editor == nullptr)
            continue;

        const auto found = std::find (sequences.begin(), sequences.end(), findRegionSequence (editor->getEditingTrack()));

        if (found != sequences.end())
            sequences.erase (found);
    }

    return sequences.empty() ? juce::String() : getTrackName (sequences.front());
}

void ZernoDocumentController::notifyGroupNotesChanged (const juce::String& layerKey)
{
    // Missing parts become empty strings. When no region matches, the host is not told.
    const auto parts = PitchModel::splitLayerKey (layerKey);
    const auto track = parts.isEmpty() ? juce::String() : parts[0];
    const auto key = parts.size() < 2 ? juce::String() : parts[1];
    auto* region = findPlaybackRegion (findRegionSequence (track), key);

    if (region == nullptr)
        return;

    // Both the audio modification and the region are notified, each with notes as the only
    // affected content.
    region->getAudioModification()->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
    region->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
}

void ZernoDocumentController::selectKeyboardRegionSequence (const juce::String& trackName)
{
    auto* sequence = findRegionSequence (trackName);

    // The keyboard state is reset only on a real change, so that held notes do not carry over to
    // the new sequence. Storing into the atomic is what the editor renderers read on the audio
    // thread.
    if (sequence != keyboardSequence.load())
    {
        getKeyboardState().reset();
        keyboardSequence = sequence;
    }
}

//==============================================================================
juce::uint32 ZernoDocumentController::getDefaultTrackColour() const
{
    return getLookAndFeel().findColour (ZernoLookAndFeel::highlightColourId).getARGB();
}

juce::uint32 ZernoDocumentController::replaceDarkColour (juce::uint32 argb) const
{
    const juce::Colour colour (argb);
    // This uses Rec. 601 luma weights and ignores alpha. Pure blue gives 29 and is replaced, while
    // pure red gives 76 and is kept.
    const auto luma = (int) (0.587 * colour.getGreen() + 0.299 * colour.getRed() + 0.114 * colour.getBlue());
    return luma < 40 ? getDefaultTrackColour() : argb;
}

juce::uint32 ZernoDocumentController::getRegionColour (const ara::ARAPlaybackRegion* region) const
{
    // The region's own colour comes first, then its sequence's colour, then the default.
    if (region->getColor().has_value())
        return toArgb (*region->getColor());

    if (const auto* sequence = region->getRegionSequence(); sequence != nullptr && sequence->getColor().has_value())
        return toArgb (*sequence->getColor());

    return getDefaultTrackColour();
}

void ZernoDocumentController::updateRegionColour (const ara::ARAPlaybackRegion* region, juce::uint32 argb)
{
    const auto* sequence = region->getRegionSequence();

    if (sequence == nullptr)
        return;

    // Dark colours are replaced here, so the model never stores one.
    const auto colour = (std::int32_t) replaceDarkColour (argb);
    const auto track = getTrackName (sequence);
    const auto key = getRegionKey (region);

    // Never inside the host's property update: the model hears of it a moment later.
    juce::MessageManager::callAsync ([weakSelf = std::weak_ptr<ZernoDocumentController*> (self), track, key, colour]
    {
        if (const auto controller = weakSelf.lock())
            (*controller)->getPitchModel().setLayerColour (track, key, colour);
    });
}

//==============================================================================
bool ZernoDocumentController::isHostEditing() const noexcept
{
    return getDocumentController()->isHostEditingDocument();
}

bool ZernoDocumentController::hasPitchGroup (const juce::String& trackName)
{
    auto key = trackName;
    return getPitchModel().findGroupIndex (key) >= 0;
}

int ZernoDocumentController::countSequencesWithTrackName (const juce::String& trackName) const
{
    const auto& sequences = getDocument()->getRegionSequences();
    return (int) std::count_if (sequences.begin(), sequences.end(),
                                [&] (const ara::ARARegionSequence* s) { return getTrackName (s) == trackName; });
}

void ZernoDocumentController::addTrackGroup (ara::ARARegionSequence* sequence)
{
    const auto track = getTrackName (sequence);
    // A track name that comes out empty adds no group.
    const auto colour = sequence->getColor().has_value() ? toArgb (*sequence->getColor()) : getDefaultTrackColour();

    if (track.isNotEmpty())
        getPitchModel().addGroup (track, track, colour);
}

void ZernoDocumentController::willBeginEditing (ara::ARADocument*)
{
    // The write side stays taken for the whole host edit. Renderer try-reads through
    // getProcessingLock cannot succeed until didEndEditing.
    processingLock.enterWrite();
}

void ZernoDocumentController::didEndEditing (ara::ARADocument*)
{
    // The lock is released before queued analyses start.
    processingLock.exitWrite();
    startNextAudioToMidiTask();
    startNextSpectrogramTask();
}

void ZernoDocumentController::willNotifyModelUpdates (ara::ARADocument*)
{
    // During a host edit, results are left in the tasks for a later call.
    if (isHostEditing())
        return;

    collectAudioToMidiResults();
    collectSpectrogramResults();
}

void ZernoDocumentController::didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence* sequence)
{
    addTrackGroup (sequence);
}

void ZernoDocumentController::willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence* sequence)
{
    // The keyboard sequence is cleared before the sequence goes away, which the editor renderers
    // rely on.
    if (keyboardSequence.load() == sequence)
    {
        getKeyboardState().reset();
        keyboardSequence = nullptr;
    }

    // Another sequence of the same track name keeps the group and its settings.
    const auto track = getTrackName (sequence);

    // The count still includes the sequence being removed, so 1 means it is the last one of that
    // name.
    if (countSequencesWithTrackName (track) <= 1)
        getPitchModel().removeGroup (track);
}

void ZernoDocumentController::willUpdateRegionSequenceProperties (ara::ARARegionSequence* sequence,
                                                                  const ara::ARARegionSequenceProperties* properties)
{
    // A new sequence colour is applied to every one of its regions, replacing any colour the
    // region has of its own in the model.
    if (colourChanges (properties->color, sequence->getColor()))
    {
        const auto colour = properties->color->has_value() ? toArgb (**properties->color) : getDefaultTrackColour();

        for (auto* region : sequence->getPlaybackRegions())
            updateRegionColour (region, colour);
    }

    // The colour update above has already happened, whether or not the name changes.
    if (! properties->name.has_value() || *properties->name == sequence->getName())
        return;

    const auto oldTrack = getTrackName (sequence);
    const auto newTrack = PitchModel::stripKeySeparator (properties->name->value_or ("no name"));
    auto key = oldTrack;
    const auto index = getPitchModel().findGroupIndex (key);

    // Nothing is renamed when the old name has no group or both names strip to the same track.
    if (index < 0 || oldTrack == newTrack)
        return;

    if (countSequencesWithTrackName (oldTrack) >= 2)
    {
        // The old group stays for the other sequence of that name.
        getPitchModel().addGroup (newTrack, newTrack,
                                  sequence->getColor().has_value() ? toArgb (*sequence->getColor()) : getDefaultTrackColour());
    }
    else if (hasPitchGroup (newTrack))
    {
        // Two groups may not share a name: the layers join the existing group.
        getPitchModel().getLayerMap().renameGroup (oldTrack.toStdString(), newTrack.toStdString());
        // The layers are merged into the existing group first, then the emptied old group is
        // removed.
        getPitchModel().removeGroup (oldTrack);
    }
    else
    {
        // The group is renamed in place, which keeps its index and settings.
        getPitchModel().renameGroup (index, newTrack.toStdString());
    }

    // An editor that follows the old track moves to the new name.
    if (auto* editor = findEditorOfTrack (oldTrack))
        editor->renameEditingTrack (oldTrack, newTrack);
}

void ZernoDocumentController::didAddPlaybackRegionToRegionSequence (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region)
{
    const auto track = getTrackName (sequence);
    // getOrCreateKey gives the region its RegionKey, creating one on first sight.
    const juce::String key (regionKeys.getOrCreateKey (region));

    // A group is made on demand, in case the sequence's group was never added or was removed.
    if (! hasPitchGroup (track))
        addTrackGroup (sequence);

    getPitchModel().updateRegion (track, key, region->getStartInPlaybackTime(), region->getEndInPlaybackTime(),
                                  region->getStartInAudioModificationTime(), region->getEndInAudioModificationTime());
}

void ZernoDocumentController::willRemovePlaybackRegionFromRegionSequence (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region)
{
    // Tasks reading the region's source are cancelled before the region and its key go.
    if (const auto* source = region->getAudioModification()->getAudioSource())
    {
        cancelAudioToMidiTasksForAudioSource (source);
        cancelSpectrogramTasksForAudioSource (source);
    }

    const auto track = getTrackName (sequence);
    const auto key = getRegionKey (region);
    const auto layer = getPitchModel().getLayer (track + "|" + key);

    // A layer whose end differs belongs to another region of the same key: it stays. The
    // key itself always goes, so that a later region at this address gets its own.
    if (layer == nullptr || std::abs (layer->playbackEnd - region->getEndInPlaybackTime()) < 1.0e-5)
        getPitchModel().removeLayer (track, key);

    regionKeys.remove (region);
}

void ZernoDocumentController::willUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion* region,
                                                                  const ara::ARAPlaybackRegionProperties* properties)
{
    if (colourChanges (properties->color, region->getColor()))
        updateRegionColour (region, properties->color->has_value() ? toArgb (**properties->color) : getDefaultTrackColour());

    // The new end is start plus duration: start 4 with duration 2 gives 6. The current start is
    // passed as oldStart.
    if (properties->startInPlaybackTime != region->getStartInPlaybackTime()
        || properties->durationInPlaybackTime != region->getDurationInPlaybackTime())
        updateRegionPlaybackRange (region, region->getStartInPlaybackTime(), properties->startInPlaybackTime,
                                   properties->startInPlaybackTime + properties->durationInPlaybackTime);

    // The source range is handled the same way in modification time.
    if (properties->startInModificationTime != region->getStartInAudioModificationTime()
        || properties->durationInModificationTime != region->getDurationInAudioModificationTime())
        updateRegionSourceRange (region, region->getStartInAudioModificationTime(), properties->startInModificationTime,
                                 properties->startInModificationTime + properties->durationInModificationTime);
}

void ZernoDocumentController::updateRegionPlaybackRange (const ara::ARAPlaybackRegion* region, double oldStart,
                                                         double newStart, double newEnd)
{
    const auto* sequence = region->getRegionSequence();

    if (sequence == nullptr)
        return;

    const auto track = getTrackName (sequence);
    const auto oldKey = getRegionKey (region);
    // The range must be moved while the layer is still under the old key; only then is the key
    // rebuilt from the new start.
    getPitchModel().setLayerPlaybackRange (track, oldKey, oldStart, newStart, newEnd);
    const auto newKey = regionKeys.rekey (region, newStart);

    // Listeners hear of the rename only when the layer map actually held a source under the old
    // key.
    if (getPitchModel().getLayerMap().renameSource (track.toStdString(), oldKey.toStdString(), newKey))
        getPitchModel().notifyLayerRenamed (track.toStdString(), oldKey.toStdString(), newKey);
}

void ZernoDocumentController::updateRegionSourceRange (const ara::ARAPlaybackRegion* region, double oldStart,
                                                       double newStart, double newEnd)
{
    if (const auto* sequence = region->getRegionSequence())
        getPitchModel().setLayerSourceRange (getTrackName (sequence), getRegionKey (region), oldStart, newStart, newEnd);
}

//==============================================================================
void ZernoDocumentController::willUpdateAudioSourceProperties (ara::ARAAudioSource* source,
                                                               const ara::ARAAudioSourceProperties* properties)
{
    // A negative host sample count compares as 0. A change in rate, count or channel count
    // triggers reanalysis.
    if (properties->sampleRate != source->getSampleRate()
        || juce::jmax ((juce::int64) 0, properties->sampleCount) != source->getSampleCount()
        || properties->channelCount != source->getChannelCount())
        reanalyseAudioSource (source);
}

void ZernoDocumentController::doUpdateAudioSourceContent (ara::ARAAudioSource* source, ara::ARAContentUpdateScopes scopes)
{
    // The host said the notes stand: nothing to analyse again.
    if (scopes.affectNotes())
        reanalyseAudioSource (source);
}

void ZernoDocumentController::willEnableAudioSourceSamplesAccess (ara::ARAAudioSource* source, bool enable)
{
    // While sourceLosingAccess is set, startNextAudioToMidiTask skips that source's tasks. It is
    // cleared right after.
    if (! enable)
    {
        // A task waiting for this source must not start only to fail its reads.
        sourceLosingAccess = source;
        startNextAudioToMidiTask();
        sourceLosingAccess = nullptr;
    }

    // Inside a host edit, the edit's write lock already covers the switch. Only outside one is the
    // lock taken here, and the flag tells didEnable to release it.
    if (! isHostEditing())
    {
        processingLock.enterWrite();
        holdsAccessSwitchLock = true;
    }
}

void ZernoDocumentController::didEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool enable)
{
    // Only a lock that willEnable took is released here.
    if (! holdsAccessSwitchLock)
        return;

    holdsAccessSwitchLock = false;
    processingLock.exitWrite();

    // Once access returns, waiting note tasks may start.
    if (enable)
        startNextAudioToMidiTask();
}

void ZernoDocumentController::didDeactivateAudioSourceForUndoHistory (ara::ARAAudioSource* source, bool deactivate)
{
    // Reactivation from undo history starts nothing again.
    if (! deactivate)
        return;

    cancelAudioToMidiTasksForAudioSource (source);
    cancelSpectrogramTasksForAudioSource (source);
}

void ZernoDocumentController::willDestroyAudioSource (ara::ARAAudioSource* source)
{
    cancelAudioToMidiTasksForAudioSource (source);
    cancelSpectrogramTasksForAudioSource (source);
}

//==============================================================================
std::unique_ptr<ara::ARAAudioSource> ZernoDocumentController::doCreateAudioSource (ara::ARADocument* document, ara::ARAHostRef hostRef)
{
    return std::make_unique<ZernoAraAudioSource> (document, hostRef);
}

std::unique_ptr<ara::ARAAudioModification> ZernoDocumentController::doCreateAudioModification (ara::ARAAudioSource* source,
                                                                                               ara::ARAHostRef hostRef,
                                                                                               const ara::ARAAudioModification* clone)
{
    return std::make_unique<ZernoAraAudioModification> (source, hostRef, clone);
}

std::unique_ptr<ara::ARAPlaybackRenderer> ZernoDocumentController::doCreatePlaybackRenderer()
{
    // The renderer is given the controller's document controller and synth factory, with this
    // controller passed twice for two of its collaborators.
    return std::make_unique<ZernoAraPlaybackRenderer> (getDocumentController(), *this, getSynthFactory(), *this);
}

std::unique_ptr<ara::ARAEditorRenderer> ZernoDocumentController::doCreateEditorRenderer()
{
    // The renderer keeps a reference to keyboardSequence, so this controller must outlive every
    // editor renderer.
    return std::make_unique<ZernoAraEditorRenderer> (getDocumentController(), *this, getKeyboardState(), keyboardSequence,
                                                     getSynthFactory());
}

std::unique_ptr<ara::ARAEditorView> ZernoDocumentController::doCreateEditorView()
{
    return std::make_unique<ara::ARAEditorView> (getDocumentController());
}

//==============================================================================
void ZernoDocumentController::analyzeTrackNotes (const juce::String& track)
{
    // With no editor open, note requests are ignored.
    if (! isEditorOpen())
        return;

    // The track's queued tasks answer an older request and have no worker to wait for; a
    // running one ends on its own and its results are dropped then.
    auto* sequence = findRegionSequence (track);

    if (sequence == nullptr)
        return;

    // Queued tasks for the sequence are dropped first. A null region then asks for the whole
    // sequence.
    dropQueuedNoteTasks (sequence);
    queueAudioToMidiTask (sequence, nullptr);
}

void ZernoDocumentController::analyzeRegionNotes (const juce::String& track, const juce::String& key)
{
    if (! isEditorOpen())
        return;

    auto* sequence = findRegionSequence (track);

    // An unknown key queues nothing.
    if (auto* region = findPlaybackRegion (sequence, key))
        queueAudioToMidiTask (sequence, region);
}

void ZernoDocumentController::analyzeTrackSpectrogram (const juce::String& track)
{
    // This is queued without the open-editor check. An unknown track passes a null sequence.
    queueSpectrogramTask (findRegionSequence (track), nullptr);
}

void ZernoDocumentController::analyzeRegionSpectrogram (const juce::String& track, const juce::String& key)
{
    if (! isEditorOpen())
        return;

    auto* sequence = findRegionSequence (track);
    // An unknown key gives a null region, the same argument analyzeTrackSpectrogram passes for a
    // whole track.
    queueSpectrogramTask (sequence, findPlaybackRegion (sequence, key));
}

std::vector<juce::String> ZernoDocumentController::getRegionKeys (const juce::String& track)
{
    std::vector<juce::String> keys;

    // The keys come in the sequence's region order as layer keys "track|key".
    if (const auto* sequence = findRegionSequence (track))
        for (const auto* region : sequence->getPlaybackRegions())
            keys.push_back (track + "|" + getRegionKey (region));

    return keys;
}

bool ZernoDocumentController::isAnalyzingNotes (const juce::String& track)
{
    const auto* sequence = findRegionSequence (track);
    // Only running tasks count, so a track with queued tasks alone reports false.
    return sequence != nullptr
        && std::any_of (runningNoteTasks.begin(), runningNoteTasks.end(),
                        [sequence] (const auto& task) { return task->getRegionSequence() == sequence; });
}
