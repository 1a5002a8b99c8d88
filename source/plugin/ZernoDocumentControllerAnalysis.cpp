// The analysis side of the ARA document controller: which note and spectrogram analyses
// are queued and when they start, how finished ones become layers of the pitch model, how
// the host hears of new notes, and the content answers to the host.

#include "plugin/ZernoDocumentController.h"

#include "analysis/tasks/NoteAnalysisResult.h"
#include "analysis/tasks/StoredNoteRecord.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "plugin/Logging.h"
#include "plugin/ZernoAraNoteContentReader.h"

#include <algorithm>

namespace
{
// While any task is queued or running, collectionTick polls for finished analyses this often;
// collectionTick stops the timer once all four lists are empty.
constexpr int collectionIntervalMs = 200;
// Up to this many spectrogram tasks run at once, while note tasks run one at a time.
constexpr size_t maxRunningSpectrogramTasks = 5;

// These names are passed both to notifyAnalysisStarted and to notifyAnalysisFinished, so each
// start reported to the pitch model has a matching finish.
const juce::String noteTaskName ("AudioToMidi");
const juce::String spectrogramTaskName ("Spectrogram");

ara::ARAAudioSource* sourceOf (const ara::ARAPlaybackRegion* region)
{
    // A null region gives a null source; otherwise the region reaches its source through its audio
    // modification.
    return region != nullptr ? region->getAudioModification()->getAudioSource() : nullptr;
}

bool readsSource (const AudioToMidiTask& task, const ara::ARAAudioSource* source)
{
    const auto& entries = task.getSourceEntries();
    return std::any_of (entries.begin(), entries.end(), [source] (const auto& entry) { return entry.source == source; });
}

bool readsSource (const SpectrogramTask& task, const ara::ARAAudioSource* source)
{
    const auto& regions = task.getPlaybackRegions();
    return std::any_of (regions.begin(), regions.end(), [source] (const auto* region) { return sourceOf (region) == source; });
}

/** Whether a running task of the sequence already covers a request (region null: the whole sequence). */
template <typename Task>
bool runningTaskCovers (const Task& task, const ara::ARARegionSequence* sequence, const ara::ARAPlaybackRegion* region,
                        const ara::ARAPlaybackRegion* taskRegion)
{
    // A whole-sequence task or a whole-sequence request counts as covered at once. Otherwise the
    // running task must be for the same region or read that region's source. For example, a
    // running task for region A on source S covers a request for region B on S in the same
    // sequence, because collected results go to every region of the sequence that plays S.
    return task.getRegionSequence() == sequence
        && (taskRegion == nullptr || region == nullptr || taskRegion == region || readsSource (task, sourceOf (region)));
}

/** Removes and returns the tasks of a list that read the source. */
template <typename Task>
std::vector<std::unique_ptr<Task>> takeTasksReading (std::vector<std::unique_ptr<Task>>& tasks, const ara::ARAAudioSource* source)
{
    // Tasks move out of the list by ownership, and the rest keep their order. A taken task is
    // destroyed when the caller drops the returned vector.
    std::vector<std::unique_ptr<Task>> taken;

    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if (readsSource (**it, source))
        {
            taken.push_back (std::move (*it));
            // erase returns the next element, so the loop must not also increment the iterator
            // here.
            it = tasks.erase (it);
        }
        else
        {
            ++it;
        }
    }

    return taken;
}

/** Host readers for a task's sources, all or none. */
template <typename Sources>
std::vector<std::unique_ptr<ara::HostAudioReader>> makeReaders (const Sources& sources)
{
    std::vector<std::unique_ptr<ara::HostAudioReader>> readers;

    for (const auto* source : sources)
    {
        // One reader is made per source, in the source order of the task, so the readers line up
        // with its entries.
        auto reader = std::make_unique<ara::HostAudioReader> (source);

        if (! reader->isValid())
        {
            logLine ("ERROR ARA host gave no audio reader for " + source->getName().value_or (source->getPersistentID())
                     + ": its analysis is dropped");
            // Readers already made for earlier sources are dropped too. The caller treats the
            // empty result as a failure and discards the task.
            return {};
        }

        readers.push_back (std::move (reader));
    }

    return readers;
}
} // namespace

//==============================================================================
void ZernoDocumentController::queueAudioToMidiTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region)
{
    // Regions that sit in no sequence cannot be analysed, because the track name comes from the
    // sequence.
    if (sequence == nullptr)
        return;

    for (const auto& task : runningNoteTasks)
        if (runningTaskCovers (*task, sequence, region, task->getPlaybackRegion()))
            return;

    // Pending tasks are checked only for single-region requests. A request for a whole sequence is
    // queued even when pending tasks of that sequence exist.
    if (region != nullptr)
        for (const auto& task : pendingNoteTasks)
            if (task->getRegionSequence() == sequence && readsSource (*task, sourceOf (region)))
                return;

    auto track = getTrackName (sequence);
    const auto index = getPitchModel().findGroupIndex (track);

    // A track with no group in the pitch model gets no analysis.
    if (index < 0)
        return;

    const auto algorithm = getPitchModel().getGroupString (index, IDs::PitchAlgoName).toStdString();
    const auto* profile = getPitchModel().getProfile (algorithm);
    // The algorithm is the group's PitchAlgoName. A name with no stored profile falls back to a
    // default-constructed PitchProfile.
    auto task = std::make_unique<AudioToMidiTask> (sequence, region, algorithm, profile != nullptr ? *profile : PitchProfile(),
                                                   shouldTuneBeforeAnalysis());

    // A task with no source entries is never queued, so it never reaches makeReaders with nothing
    // to read.
    if (task->getSourceEntries().empty())
        return;

    pendingNoteTasks.push_back (std::move (task));
    // This tries to start at once. When a note task is already running, the new one waits until
    // collection starts it.
    startNextAudioToMidiTask();
}

void ZernoDocumentController::queueSpectrogramTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region)
{
    // Every step up to the colour choice mirrors queueAudioToMidiTask.
    if (sequence == nullptr)
        return;

    for (const auto& task : runningSpectrogramTasks)
        if (runningTaskCovers (*task, sequence, region, task->getPlaybackRegion()))
            return;

    if (region != nullptr)
        for (const auto& task : pendingSpectrogramTasks)
            if (task->getRegionSequence() == sequence && readsSource (*task, sourceOf (region)))
                return;

    auto track = getTrackName (sequence);
    const auto index = getPitchModel().findGroupIndex (track);

    if (index < 0)
        return;

    auto colour = getPitchModel().getGroupColour (index);

    // The colour comes from the region if it has one, then from the sequence, and otherwise from
    // the group.
    if (region != nullptr && region->getColor().has_value())
        colour = region->getColor()->toColour().getARGB();
    else if (sequence->getColor().has_value())
        colour = sequence->getColor()->toColour().getARGB();

    auto task = std::make_unique<SpectrogramTask> (sequence, region, getPitchModel().getGroupString (index, IDs::GroupName),
                                                   (std::int32_t) colour);

    // A task that found no playback regions to read is discarded.
    if (task->getPlaybackRegions().empty())
        return;

    pendingSpectrogramTasks.push_back (std::move (task));
    startNextSpectrogramTask();
}

bool ZernoDocumentController::allowsSampleAccess (const ara::ARAAudioSource* source) const
{
    // A source equal to sourceLosingAccess is refused whatever its enabled flag says. The source
    // is dereferenced, so it must not be null.
    return source != sourceLosingAccess && source->isSampleAccessEnabled();
}

void ZernoDocumentController::startNextAudioToMidiTask()
{
    // This runs only while no note task is running, so at most one note task analyses at a time.
    // It also waits out any host edit.
    while (runningNoteTasks.empty() && ! pendingNoteTasks.empty() && ! isHostEditing())
    {
        // The queue is first in, first out: when the head cannot start, every task behind it waits
        // as well.
        auto& task = *pendingNoteTasks.front();
        std::vector<const ara::ARAAudioSource*> sources;

        for (const auto& entry : task.getSourceEntries())
            sources.push_back (entry.source);

        // The tasks behind wait until the host allows access again.
        if (! std::all_of (sources.begin(), sources.end(), [this] (const auto* s) { return allowsSampleAccess (s); }))
            return;

        task.readers = makeReaders (sources);

        if (task.readers.empty())
        {
            // Its regions are asked for again when their track is next edited.
            pendingNoteTasks.erase (pendingNoteTasks.begin());
            continue;
        }

        // The reference task stays valid: only the unique_ptr moves to the running list, not the
        // task it points to.
        runningNoteTasks.push_back (std::move (pendingNoteTasks.front()));
        pendingNoteTasks.erase (pendingNoteTasks.begin());
        getPitchModel().notifyAnalysisStarted (noteTaskName, getTrackName (task.getRegionSequence()));
        task.startAnalysis();
        // startTimer restarts the countdown if the timer is already running.
        collectionTimer.startTimer (collectionIntervalMs);
        // Each call starts at most one task.
        return;
    }
}

void ZernoDocumentController::startNextSpectrogramTask()
{
    // The limit caps how many tasks run at once. Each call still starts at most one, because the
    // loop returns after a start and continues only after a reader failure.
    while (runningSpectrogramTasks.size() < maxRunningSpectrogramTasks && ! pendingSpectrogramTasks.empty() && ! isHostEditing())
    {
        auto& task = *pendingSpectrogramTasks.front();
        std::vector<const ara::ARAAudioSource*> sources;

        for (const auto* region : task.getPlaybackRegions())
            sources.push_back (sourceOf (region));

        // As with note tasks, a head whose source lacks access holds back the whole queue.
        if (! std::all_of (sources.begin(), sources.end(), [this] (const auto* s) { return allowsSampleAccess (s); }))
            return;

        task.readers = makeReaders (sources);

        if (task.readers.empty())
        {
            pendingSpectrogramTasks.erase (pendingSpectrogramTasks.begin());
            continue;
        }

        runningSpectrogramTasks.push_back (std::move (pendingSpectrogramTasks.front()));
        pendingSpectrogramTasks.erase (pendingSpectrogramTasks.begin());
        getPitchModel().notifyAnalysisStarted (spectrogramTaskName, getTrackName (task.getRegionSequence()));
        task.startAnalysis();
        collectionTimer.startTimer (collectionIntervalMs);
        return;
    }
}

//==============================================================================
std::shared_ptr<AAudioToPitch::OutputResults> ZernoDocumentController::makeRegionRecord (const AAudioToPitch::OutputResults& result,
                                                                                         const ara::ARAPlaybackRegion* region) const
{
    // Each region gets its own record, so regions that play the same source each keep their own
    // playback range, source range and colour.
    auto record = makeStoredNoteRecord (result);
    record->playbackStart = region->getStartInPlaybackTime();
    record->playbackEnd = region->getEndInPlaybackTime();
    record->sourceStart = region->getStartInAudioModificationTime();
    record->sourceEnd = region->getEndInAudioModificationTime();
    record->colour = (std::int32_t) replaceDarkColour (getRegionColour (region));

    return record;
}

void ZernoDocumentController::collectAudioToMidiResults()
{
    // While the host edits, finished tasks stay in the running list and are collected on a later
    // tick.
    if (isHostEditing())
        return;

    bool anyFinished = false;

    for (auto it = runningNoteTasks.begin(); it != runningNoteTasks.end();)
    {
        auto& task = **it;

        if (! task.isFinished())
        {
            ++it;
            continue;
        }

        anyFinished = true;
        const auto& entries = task.getSourceEntries();

        // The results line up with the source entries by index. The loop stops at the shorter of
        // the two lists, and a cancelled task stores nothing but is still finished and removed.
        for (size_t i = 0; ! task.isCancelled() && i < entries.size() && i < task.results.size(); ++i)
        {
            // A failed analysis has no matrices or notes: its regions keep what they had.
            const auto result = std::move (task.results[i]);

            if (! isStorableNoteResult (result))
                continue;

            const auto track = getTrackName (task.getRegionSequence());

            // One result per source is stored for every region of the sequence that plays the
            // source, through any of its audio modifications.
            for (auto* region : getSequenceRegionsForSource (task.getRegionSequence(), entries[i].source))
            {
                storeRegionNoteLayer (getRegionKey (region), track, makeRegionRecord (*result, region));
                // Both the audio modification and the region are told that only their notes
                // changed.
                region->getAudioModification()->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
                region->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
            }
        }

        // This reports the finish before the task is destroyed by the erase below.
        finishNoteTask (task);
        it = runningNoteTasks.erase (it);
    }

    // A new note task can start only here or at queue time, because the start loop needs the
    // running list to be empty.
    if (anyFinished)
        startNextAudioToMidiTask();
}

void ZernoDocumentController::collectSpectrogramResults()
{
    if (isHostEditing())
        return;

    bool anyFinished = false;

    for (auto it = runningSpectrogramTasks.begin(); it != runningSpectrogramTasks.end();)
    {
        auto& task = **it;

        if (! task.isFinished())
        {
            ++it;
            continue;
        }

        anyFinished = true;
        const auto& regions = task.getPlaybackRegions();

        for (size_t i = 0; ! task.isCancelled() && i < regions.size() && i < task.results.size(); ++i)
        {
            const auto& layer = task.results[i];

            if (layer == nullptr)
                continue;

            const auto* source = sourceOf (regions[i]);
            // The layer is first stored under the source's persistent ID with no track name, and
            // then once per region.
            getPitchModel().storeSpectrogramLayer ({ source->getPersistentID().toStdString(), {}, 0, 1 }, layer);
            const auto track = getTrackName (task.getRegionSequence());

            for (auto* region : getSequenceRegionsForSource (task.getRegionSequence(), source))
            {
                const auto key = getRegionKey (region);
                // Each region gets a copy, so setting its own playback and source ranges does not
                // change the shared layer.
                auto copy = std::make_shared<SpectrogramGaborator> (*layer);
                // For example, track "Vox" and region key "m-7~12.50" give the key
                // "Vox|m-7~12.50:spec".
                copy->key = (track + "|" + key + ":spec").toStdString();
                copy->setPlaybackRange (region->getStartInPlaybackTime(), region->getEndInPlaybackTime());
                copy->setSourceRange (region->getStartInAudioModificationTime(), region->getEndInAudioModificationTime());
                getPitchModel().storeSpectrogramLayer ({ key.toStdString(), track.toStdString(), 1, 1 }, std::move (copy));
            }
        }

        finishSpectrogramTask (task);
        it = runningSpectrogramTasks.erase (it);
    }

    if (anyFinished)
        startNextSpectrogramTask();
}

void ZernoDocumentController::collectionTick()
{
    collectAudioToMidiResults();
    collectSpectrogramResults();

    // The timer is started again by the next task that starts.
    if (! hasQueuedOrRunningTasks())
        collectionTimer.stopTimer();
}

bool ZernoDocumentController::hasQueuedOrRunningTasks() const noexcept
{
    return ! (runningNoteTasks.empty() && pendingNoteTasks.empty() && runningSpectrogramTasks.empty() && pendingSpectrogramTasks.empty());
}

// A task with no sequence reports no finish.
void ZernoDocumentController::finishNoteTask (AudioToMidiTask& task)
{
    if (task.getRegionSequence() != nullptr)
        getPitchModel().notifyAnalysisFinished (noteTaskName, getTrackName (task.getRegionSequence()));
}

void ZernoDocumentController::finishSpectrogramTask (SpectrogramTask& task)
{
    if (task.getRegionSequence() != nullptr)
        getPitchModel().notifyAnalysisFinished (spectrogramTaskName, getTrackName (task.getRegionSequence()));
}

//==============================================================================
bool ZernoDocumentController::cancelAudioToMidiTasksForAudioSource (const ara::ARAAudioSource* source)
{
    auto running = takeTasksReading (runningNoteTasks, source);

    for (auto& task : running)
    {
        // Readers are released as soon as the analysis is cancelled. The task itself is destroyed
        // when running goes out of scope.
        task->cancelAnalysis();
        task->readers.clear();
        finishNoteTask (*task);
    }

    return ! running.empty() || ! takeTasksReading (pendingNoteTasks, source).empty();
}

bool ZernoDocumentController::cancelSpectrogramTasksForAudioSource (const ara::ARAAudioSource* source)
{
    auto running = takeTasksReading (runningSpectrogramTasks, source);

    for (auto& task : running)
    {
        task->cancelAnalysis();
        task->readers.clear();
        finishSpectrogramTask (*task);
    }

    return ! running.empty() || ! takeTasksReading (pendingSpectrogramTasks, source).empty();
}

// Cancelling first means no outdated analysis is left to store results over the new ones.
void ZernoDocumentController::reanalyseAudioSource (ara::ARAAudioSource* source)
{
    const auto notesCancelled = cancelAudioToMidiTasksForAudioSource (source);
    const auto spectrogramsCancelled = cancelSpectrogramTasksForAudioSource (source);

    // Stored results of changed audio are stale too, not only the running analyses.
    for (auto* modification : source->getAudioModifications())
    {
        for (auto* region : modification->getPlaybackRegions())
        {
            auto* sequence = region->getRegionSequence();

            if (sequence == nullptr)
                continue;

            // A region is queued again only if a note task for the source was cancelled or the
            // region already has stored notes. Duplicate requests are filtered by
            // queueAudioToMidiTask.
            if (notesCancelled || getRegionResults (region) != nullptr)
                queueAudioToMidiTask (sequence, region);

            // The test for spectrograms looks up a layer stored under the region's track and key.
            if (spectrogramsCancelled || getPitchModel().getSpectrogramLayer (getTrackName (sequence), getRegionKey (region)) != nullptr)
                queueSpectrogramTask (sequence, region);
        }
    }
}

// The result may be empty when the source plays nowhere in that sequence.
std::vector<ara::ARAPlaybackRegion*> ZernoDocumentController::getSequenceRegionsForSource (const ara::ARARegionSequence* sequence,
                                                                                           const ara::ARAAudioSource* source) const
{
    std::vector<ara::ARAPlaybackRegion*> regions;

    for (auto* modification : source->getAudioModifications())
        for (auto* region : modification->getPlaybackRegions())
            if (region->getRegionSequence() == sequence)
                regions.push_back (region);

    return regions;
}

void ZernoDocumentController::storeRegionNoteLayer (const juce::String& regionKey, const juce::String& trackName,
                                                    std::shared_ptr<AAudioToPitch::OutputResults> record)
{
    getPitchModel().storeNoteLayer ({ regionKey.toStdString(), trackName.toStdString(), 1, 0 }, std::move (record));
}

//==============================================================================
ara::ARAContentGrade ZernoDocumentController::doGetAudioSourceContentGrade (const ara::ARAAudioSource*, ara::ARAContentType)
{
    // The grade is initial for every source and content type.
    return ara::ARAContentGrade::initial;
}

bool ZernoDocumentController::doIsPlaybackRegionContentAvailable (const ara::ARAPlaybackRegion* region, ara::ARAContentType type)
{
    if (type != ara::ARAContentType::notes)
        return false;

    // Collecting first makes an analysis that finished since the last timer tick visible now,
    // unless the host is editing.
    collectAudioToMidiResults();
    collectSpectrogramResults();
    const auto record = getRegionResults (region);
    return record != nullptr && record->notes != nullptr;
}

// The content type is not checked here. A region counts as detected whenever it has stored notes.
ara::ARAContentGrade ZernoDocumentController::doGetPlaybackRegionContentGrade (const ara::ARAPlaybackRegion* region, ara::ARAContentType)
{
    const auto record = getRegionResults (region);
    return record != nullptr && record->notes != nullptr ? ara::ARAContentGrade::detected : ara::ARAContentGrade::initial;
}

std::unique_ptr<ara::ContentReader> ZernoDocumentController::doCreatePlaybackRegionContentReader (ara::ARAPlaybackRegion* region,
                                                                                                 ara::ARAContentType type,
                                                                                                 const ara::ARAContentTimeRange* range)
{
    const auto record = type == ara::ARAContentType::notes ? getRegionResults (region) : nullptr;

    if (record == nullptr || record->notes == nullptr)
        return {};

    // Source time to the host's timeline.
    const auto offset = region->getStartInPlaybackTime() - region->getStartInAudioModificationTime();
    // For example, a region that starts at 10 s in playback and at 2 s in modification time gets
    // an offset of 8 s, so a note at 3 s in the source is reported at 11 s.
    return std::make_unique<ZernoAraNoteContentReader> (record, range, offset);
}

bool ZernoDocumentController::doIsAudioSourceContentAnalysisIncomplete (const ara::ARAAudioSource* source, ara::ARAContentType type)
{
    if (type != ara::ARAContentType::notes)
        return false;

    // Only note tasks count; running or pending spectrogram tasks never make the analysis
    // incomplete.
    const auto reads = [source] (const auto& task) { return readsSource (*task, source); };
    return std::any_of (runningNoteTasks.begin(), runningNoteTasks.end(), reads)
        || std::any_of (pendingNoteTasks.begin(), pendingNoteTasks.end(), reads);
}

void ZernoDocumentController::doRequestAudioSourceContentAnalysis (ara::ARAAudioSource* source,
                                                                   const std::vector<ara::ARAContentType>& types)
{
    // Requests that do not include notes are ignored.
    if (std::find (types.begin(), types.end(), ara::ARAContentType::notes) == types.end())
        return;

    // Regions with no sequence, and regions already covered by a running or pending task, are
    // filtered out by queueAudioToMidiTask.
    for (auto* modification : source->getAudioModifications())
        for (auto* region : modification->getPlaybackRegions())
            queueAudioToMidiTask (region->getRegionSequence(), region);
}
