// The analysis side of the ARA document controller: which note and spectrogram analyses
// are queued and when they start, how finished ones become layers of the pitch model, how
// the host hears of new notes, and the content answers to the host.

#include "plugin/ara/ZernoDocumentController.h"

#include "analysis/tasks/NoteAnalysisResult.h"
#include "analysis/tasks/StoredNoteRecord.h"

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "plugin/ara/ZernoAraNoteContentReader.h"
#include "plugin/globalstate/AnalysisScheduling.h"
#include "plugin/logging/Logging.h"

#include <algorithm>

namespace
{
using namespace AnalysisScheduling;

// Returns the audio source that a region plays, reached through its audio modification; a null
// region gives null.
ara::ARAAudioSource* sourceOf (const ara::ARAPlaybackRegion* region)
{
    return region != nullptr ? region->getAudioModification()->getAudioSource() : nullptr;
}

// True when any of the task's source entries names this source; a task with no entries reads
// nothing.
bool readsSource (const AudioToMidiTask& task, const ara::ARAAudioSource* source)
{
    const auto& entries = task.getSourceEntries();
    return std::any_of (entries.begin(), entries.end(), [source] (const auto& entry) { return entry.source == source; });
}

// Spectrogram tasks keep playback regions rather than source entries, so each region is mapped to
// its source before comparing.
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
    // A running task of the same sequence covers the request in any of these cases: it was started
    // for the whole sequence (taskRegion null), the request is for the whole sequence, it is for
    // the same region, or it reads the region's source. For example, if a task runs for region A
    // on source S, a request for region B on S is covered, because results are stored into every
    // region of the sequence that plays S.
    return task.getRegionSequence() == sequence
        && (taskRegion == nullptr || region == nullptr || taskRegion == region || readsSource (task, sourceOf (region)));
}

/** Whether a request (region null: the whole sequence) needs no new task: a running task
    covers it, or, for one region, a queued task of the sequence reads its source. Only
    tasks that still answer the track's request count; the others' results are dropped
    when they end.
*/
template <typename Task, typename Answers>
bool isRequestCovered (const std::vector<std::unique_ptr<Task>>& running, const std::vector<std::unique_ptr<Task>>& pending,
                       const ara::ARARegionSequence* sequence, const ara::ARAPlaybackRegion* region, Answers answersRequest)
{
    // Stale tasks are skipped by answersRequest, so a task whose result will be dropped never
    // blocks a fresh request.
    for (const auto& task : running)
        if (answersRequest (*task) && runningTaskCovers (*task, sequence, region, task->getPlaybackRegion()))
            return true;

    // Queued tasks count only for a single-region request; a whole-sequence request is never
    // judged covered by the queue here.
    if (region != nullptr)
        for (const auto& task : pending)
            if (answersRequest (*task) && task->getRegionSequence() == sequence && readsSource (*task, sourceOf (region)))
                return true;

    return false;
}

/** Removes and returns the tasks of a list that read the source. */
template <typename Task>
std::vector<std::unique_ptr<Task>> takeTasksReading (std::vector<std::unique_ptr<Task>>& tasks, const ara::ARAAudioSource* source)
{
    std::vector<std::unique_ptr<Task>> taken;

    // Keeps the order of the tasks left behind; erase hands back the next element, so the iterator
    // is not advanced after a removal.
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if (readsSource (**it, source))
        {
            taken.push_back (std::move (*it));
            it = tasks.erase (it);
        }
        else
        {
            ++it;
        }
    }

    return taken;
}

/** Takes the finished tasks out of the running list in order. For each, until it turns out
    cancelled, storeResult (task, i) runs for every result i that has one of its numEntries
    entries; then finish (task). Returns whether any task finished.
*/
template <typename Task, typename NumEntries, typename StoreResult, typename Finish>
bool collectFinishedTasks (std::vector<std::unique_ptr<Task>>& running, NumEntries numEntries, StoreResult storeResult,
                           Finish finish)
{
    bool anyFinished = false;

    // Tasks still running stay in place in the list; only finished ones are handled and removed.
    for (auto it = running.begin(); it != running.end();)
    {
        auto& task = **it;

        if (! task.isFinished())
        {
            ++it;
            continue;
        }

        anyFinished = true;

        // Result i belongs to entry i. The loop is bounded by both the entry count and the result
        // count, so missing results are skipped. Cancellation is checked before every store, so a
        // task cancelled partway stops storing at that point.
        for (size_t i = 0; ! task.isCancelled() && i < numEntries (task) && i < task.results.size(); ++i)
            storeResult (task, i);

        // Runs for cancelled tasks too, so every started task gets its matching finished
        // notification.
        finish (task);
        // Erased only after finish, because erasing destroys the task that the reference points
        // to.
        it = running.erase (it);
    }

    return anyFinished;
}

/** Cancels the running tasks of a list that read the source and drops the queued ones;
    each cancelled one lets go of its host readers and is reported finished. Returns
    whether any task was removed.
*/
template <typename Task, typename Finish>
bool cancelTasksReading (std::vector<std::unique_ptr<Task>>& running, std::vector<std::unique_ptr<Task>>& pending,
                         const ara::ARAAudioSource* source, Finish finish)
{
    // Running tasks that read the source are taken out of the list before cancelling, so a later
    // collection pass can no longer store their results.
    auto cancelled = takeTasksReading (running, source);

    for (auto& task : cancelled)
    {
        task->cancelAnalysis();
        // Clearing the readers releases the host's audio readers for the source right away, rather
        // than when the task object is destroyed.
        task->readers.clear();
        finish (*task);
    }

    return ! cancelled.empty() || ! takeTasksReading (pending, source).empty();
}

/** Host readers for a task's sources, all or none. */
template <typename Sources>
std::vector<std::unique_ptr<ara::HostAudioReader>> makeReaders (const Sources& sources)
{
    // One reader is made per source, in the same order as the sources. The first invalid reader
    // discards the ones already made and returns an empty vector. An empty source list also gives
    // an empty vector, which startNextTask treats the same as a failure.
    std::vector<std::unique_ptr<ara::HostAudioReader>> readers;

    for (const auto* source : sources)
    {
        auto reader = std::make_unique<ara::HostAudioReader> (source);

        if (! reader->isValid())
        {
            logLine ("ERROR ARA host gave no audio reader for " + source->getName().value_or (source->getPersistentID())
                     + ": its analysis is dropped");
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
    // A missing sequence, or a request already covered by a task that is still current, queues
    // nothing.
    if (sequence == nullptr
        || isRequestCovered (runningNoteTasks, pendingNoteTasks, sequence, region,
                             [this] (const AudioToMidiTask& task) { return answersCurrentRequest (task); }))
        return;

    // A track with no group in the pitch model has no algorithm to run, so it is not analysed.
    auto track = getTrackName (sequence);
    const auto index = getPitchModel().findGroupIndex (track);

    if (index < 0)
        return;

    // The algorithm comes from the track's group; when the model has no profile under that name, a
    // default PitchProfile is used.
    const auto algorithm = getPitchModel().getGroupString (index, IDs::PitchAlgoName).toStdString();
    const auto* profile = getPitchModel().getProfile (algorithm);
    auto task = std::make_unique<AudioToMidiTask> (sequence, region, algorithm, profile != nullptr ? *profile : PitchProfile(),
                                                   shouldTuneBeforeAnalysis());

    // A task that found no source entries to read is discarded instead of being queued.
    if (task->getSourceEntries().empty())
        return;

    // The track's re-analysis count is stamped at queue time. If the track is re-analysed before
    // the task ends, answersCurrentRequest no longer matches and the result is dropped.
    task->reanalysisCount = getPitchModel().getReanalysisCount (track);
    pendingNoteTasks.push_back (std::move (task));
    // When nothing is running, the new task may start at once.
    startNextAudioToMidiTask();
}

// The pitch model decides whether this track, algorithm and stamped count are still what it asks
// for. A task without a sequence never answers.
bool ZernoDocumentController::answersCurrentRequest (const AudioToMidiTask& task)
{
    return task.getRegionSequence() != nullptr
        && getPitchModel().isCurrentNoteRequest (getTrackName (task.getRegionSequence()), task.getAlgorithmName(),
                                                 task.reanalysisCount);
}

// Only queued tasks are removed; running tasks of the sequence carry on and are judged when
// collected. Erase-remove keeps the order of the rest.
void ZernoDocumentController::dropQueuedNoteTasks (const ara::ARARegionSequence* sequence)
{
    pendingNoteTasks.erase (std::remove_if (pendingNoteTasks.begin(), pendingNoteTasks.end(),
                                            [sequence] (const auto& task) { return task->getRegionSequence() == sequence; }),
                            pendingNoteTasks.end());
}

// Spectrogram tasks carry no request stamp, so any of them counts as covering.
void ZernoDocumentController::queueSpectrogramTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region)
{
    if (sequence == nullptr
        || isRequestCovered (runningSpectrogramTasks, pendingSpectrogramTasks, sequence, region,
                             [] (const SpectrogramTask&) { return true; }))
        return;

    auto track = getTrackName (sequence);
    const auto index = getPitchModel().findGroupIndex (track);

    if (index < 0)
        return;

    // Colour precedence is region colour, then sequence colour, then group colour. A region with
    // no colour on a coloured sequence therefore takes the sequence's colour.
    auto colour = getPitchModel().getGroupColour (index);

    if (region != nullptr && region->getColor().has_value())
        colour = region->getColor()->toColour().getARGB();
    else if (sequence->getColor().has_value())
        colour = sequence->getColor()->toColour().getARGB();

    auto task = std::make_unique<SpectrogramTask> (sequence, region, getPitchModel().getGroupString (index, IDs::GroupName),
                                                   (std::int32_t) colour);

    // A task with no playback regions to analyse is not queued.
    if (task->getPlaybackRegions().empty())
        return;

    pendingSpectrogramTasks.push_back (std::move (task));
    startNextSpectrogramTask();
}

// The source named by sourceLosingAccess is refused even while the host still reports sample
// access as enabled.
bool ZernoDocumentController::allowsSampleAccess (const ara::ARAAudioSource* source) const
{
    return source != sourceLosingAccess && source->isSampleAccessEnabled();
}

// Each call starts at most one task, because it returns right after a start. A task whose readers
// cannot be made is dropped, and the loop tries the next. Nothing starts while the host is editing
// or the running list is at its limit.
template <typename Task, typename SourcesOf>
void ZernoDocumentController::startNextTask (std::vector<std::unique_ptr<Task>>& pending,
                                             std::vector<std::unique_ptr<Task>>& running, size_t maxRunning,
                                             const juce::String& taskName, SourcesOf sourcesOf)
{
    while (running.size() < maxRunning && ! pending.empty() && ! isHostEditing())
    {
        auto& task = *pending.front();
        const std::vector<const ara::ARAAudioSource*> sources = sourcesOf (task);

        // The tasks behind wait until the host allows access again.
        if (! std::all_of (sources.begin(), sources.end(), [this] (const auto* s) { return allowsSampleAccess (s); }))
            return;

        // Readers are made before the task moves to running, so a failure leaves the running list
        // untouched.
        task.readers = makeReaders (sources);

        if (task.readers.empty())
        {
            // Its regions are asked for again when their track is next edited.
            pending.erase (pending.begin());
            continue;
        }

        // Only the owning pointer moves, so the reference task still points to the same object,
        // now owned by the running list.
        running.push_back (std::move (pending.front()));
        pending.erase (pending.begin());
        // The started notification is paired with notifyAnalysisFinished in finishNoteTask or
        // finishSpectrogramTask. Queued tasks that are dropped never reach it.
        getPitchModel().notifyAnalysisStarted (taskName, getTrackName (task.getRegionSequence()));
        task.startAnalysis();
        // The timer drives collectionTick, which collects finished results and stops the timer
        // once every list is empty.
        collectionTimer.startTimer (collectionIntervalMs);
        return;
    }
}

void ZernoDocumentController::startNextAudioToMidiTask()
{
    // Note analyses run one at a time, because the running limit is 1.
    startNextTask (pendingNoteTasks, runningNoteTasks, 1, noteTaskName, [] (const AudioToMidiTask& task)
    {
        std::vector<const ara::ARAAudioSource*> sources;

        for (const auto& entry : task.getSourceEntries())
            sources.push_back (entry.source);

        return sources;
    });
}

void ZernoDocumentController::startNextSpectrogramTask()
{
    // Spectrogram analyses may run in parallel, up to maxRunningSpectrogramTasks.
    startNextTask (pendingSpectrogramTasks, runningSpectrogramTasks, maxRunningSpectrogramTasks, spectrogramTaskName,
                   [] (const SpectrogramTask& task)
    {
        std::vector<const ara::ARAAudioSource*> sources;

        // One entry is added per region, so two regions of one source list that source twice, and
        // each gets its own reader.
        for (const auto* region : task.getPlaybackRegions())
            sources.push_back (sourceOf (region));

        return sources;
    });
}

//==============================================================================
std::shared_ptr<AAudioToPitch::OutputResults> ZernoDocumentController::makeRegionRecord (const AAudioToPitch::OutputResults& result,
                                                                                         const ara::ARAPlaybackRegion* region) const
{
    // The region's playback and source ranges and its colour are stamped onto a record built from
    // the result. Dark colours are swapped by replaceDarkColour. The region must not be null.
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
    // While the host edits, nothing is collected; finished tasks stay in the running list until a
    // later tick.
    if (isHostEditing())
        return;

    std::vector<ara::ARARegionSequence*> sequencesToAnalyseAgain;

    const auto storeResult = [this] (AudioToMidiTask& task, size_t i)
    {
        // A failed analysis has no matrices or notes: its regions keep what they had.
        const auto result = std::move (task.results[i]);

        // A result that cannot be stored, or one from a task that is no longer current, leaves the
        // regions' earlier notes in place.
        if (! isStorableNoteResult (result) || ! answersCurrentRequest (task))
            return;

        const auto track = getTrackName (task.getRegionSequence());

        // Every region of the task's sequence that plays entry i's source gets its own record. For
        // example, two clips on one track cut from the same audio get two records from one
        // analysis, each with its own ranges.
        for (auto* region : getSequenceRegionsForSource (task.getRegionSequence(), task.getSourceEntries()[i].source))
        {
            storeRegionNoteLayer (getRegionKey (region), track, makeRegionRecord (*result, region));
            // Both the modification and the region are told that only notes changed, so the host
            // reads the notes again.
            region->getAudioModification()->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
            region->notifyContentChanged (ara::ARAContentUpdateScopes::onlyNotesAreAffected(), true);
        }
    };

    const auto finish = [this, &sequencesToAnalyseAgain] (AudioToMidiTask& task)
    {
        // A stale task that was not cancelled means the track's request moved on, so the whole
        // track is queued again after the pass. Cancelled tasks are not queued again here.
        if (! task.isCancelled() && task.getRegionSequence() != nullptr && ! answersCurrentRequest (task))
        {
            logLine ("Audio to MIDI analysis of track " + getTrackName (task.getRegionSequence())
                     + " dropped: the track's model changed or it was re-analysed meanwhile; analysing it again");
            sequencesToAnalyseAgain.push_back (task.getRegionSequence());
        }

        finishNoteTask (task);
    };

    // Result count per task is its number of source entries.
    const auto anyFinished = collectFinishedTasks (runningNoteTasks,
                                                   [] (const AudioToMidiTask& task) { return task.getSourceEntries().size(); },
                                                   storeResult, finish);

    // Queued after the pass: a queue starts tasks, which the pass must not see. A re-analysis
    // queued the whole track already.
    for (auto* sequence : sequencesToAnalyseAgain)
    {
        // A current whole-track task already in the queue makes another one unnecessary.
        // isRequestCovered ignores queued tasks for whole-track requests, so this check is what
        // prevents a duplicate.
        const auto queued = std::any_of (pendingNoteTasks.begin(), pendingNoteTasks.end(), [this, sequence] (const auto& task)
        {
            return task->getRegionSequence() == sequence && task->getPlaybackRegion() == nullptr && answersCurrentRequest (*task);
        });

        if (! queued)
            queueAudioToMidiTask (sequence, nullptr);
    }

    // Only a finished task frees a running slot, so there is room to start another only then.
    if (anyFinished)
        startNextAudioToMidiTask();
}

void ZernoDocumentController::collectSpectrogramResults()
{
    if (isHostEditing())
        return;

    const auto storeResult = [this] (SpectrogramTask& task, size_t i)
    {
        // A null layer means that region's analysis produced nothing, and it is skipped.
        const auto& layer = task.results[i];

        if (layer == nullptr)
            return;

        // Result i belongs to playback region i.
        const auto* source = sourceOf (task.getPlaybackRegions()[i]);
        // The layer is stored once under the source's persistent ID with an empty track name, and
        // then once per region as a copy.
        getPitchModel().storeSpectrogramLayer ({ source->getPersistentID().toStdString(), {}, 0, 1 }, layer);
        const auto track = getTrackName (task.getRegionSequence());

        for (auto* region : getSequenceRegionsForSource (task.getRegionSequence(), source))
        {
            const auto key = getRegionKey (region);
            // Each region gets its own copy, so setting its key and ranges does not change the
            // shared source layer or any other region's copy.
            auto copy = std::make_shared<SpectrogramGaborator> (*layer);
            // For a track "Vox" and region key "r1", the key becomes "Vox|r1:spec".
            copy->key = (track + "|" + key + ":spec").toStdString();
            copy->setPlaybackRange (region->getStartInPlaybackTime(), region->getEndInPlaybackTime());
            copy->setSourceRange (region->getStartInAudioModificationTime(), region->getEndInAudioModificationTime());
            getPitchModel().storeSpectrogramLayer ({ key.toStdString(), track.toStdString(), 1, 1 }, std::move (copy));
        }
    };

    if (collectFinishedTasks (runningSpectrogramTasks, [] (const SpectrogramTask& task) { return task.getPlaybackRegions().size(); },
                              storeResult, [this] (SpectrogramTask& task) { finishSpectrogramTask (task); }))
        startNextSpectrogramTask();
}

// Timer callback. While the host edits, both collections do nothing, but the timer keeps running
// because the lists are not empty.
void ZernoDocumentController::collectionTick()
{
    collectAudioToMidiResults();
    collectSpectrogramResults();

    if (! hasQueuedOrRunningTasks())
        collectionTimer.stopTimer();
}

bool ZernoDocumentController::hasQueuedOrRunningTasks() const noexcept
{
    return ! (runningNoteTasks.empty() && pendingNoteTasks.empty() && runningSpectrogramTasks.empty() && pendingSpectrogramTasks.empty());
}

// A task without a sequence has no track to report.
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
    // Returns whether any running or queued note task was removed.
    return cancelTasksReading (runningNoteTasks, pendingNoteTasks, source,
                               [this] (AudioToMidiTask& task) { finishNoteTask (task); });
}

bool ZernoDocumentController::cancelSpectrogramTasksForAudioSource (const ara::ARAAudioSource* source)
{
    return cancelTasksReading (runningSpectrogramTasks, pendingSpectrogramTasks, source,
                               [this] (SpectrogramTask& task) { finishSpectrogramTask (task); });
}

// Cancelling first is needed because a running task that reads the source would otherwise make
// isRequestCovered reject the queueing below.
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

            // A region is analysed again only if an analysis of the source was cancelled or it
            // already has stored notes. Regions never analysed stay that way. A cancellation makes
            // every region of the source on every sequence queue again.
            if (notesCancelled || getRegionResults (region) != nullptr)
                queueAudioToMidiTask (sequence, region);

            if (spectrogramsCancelled || getPitchModel().getSpectrogramLayer (getTrackName (sequence), getRegionKey (region)) != nullptr)
                queueSpectrogramTask (sequence, region);
        }
    }
}

// Collects this sequence's regions across all of the source's modifications, in the order the
// source lists them.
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
    // Every region's notes go through this one call, both from finished analyses and from a
    // restored archive.
    getPitchModel().storeNoteLayer ({ regionKey.toStdString(), trackName.toStdString(), 1, 0 }, std::move (record));
}

//==============================================================================
ara::ARAContentGrade ZernoDocumentController::doGetAudioSourceContentGrade (const ara::ARAAudioSource*, ara::ARAContentType)
{
    // Audio sources always report the initial grade, whatever the content type.
    return ara::ARAContentGrade::initial;
}

bool ZernoDocumentController::doIsPlaybackRegionContentAvailable (const ara::ARAPlaybackRegion* region, ara::ARAContentType type)
{
    // Only notes are offered. Finished analyses are collected first, so the host sees a result
    // that ended since the last tick.
    if (type != ara::ARAContentType::notes)
        return false;

    collectAudioToMidiResults();
    collectSpectrogramResults();
    const auto record = getRegionResults (region);
    return record != nullptr && record->notes != nullptr;
}

ara::ARAContentGrade ZernoDocumentController::doGetPlaybackRegionContentGrade (const ara::ARAPlaybackRegion* region, ara::ARAContentType)
{
    const auto record = getRegionResults (region);
    // The grade is detected once notes are stored for the region, and initial otherwise.
    return record != nullptr && record->notes != nullptr ? ara::ARAContentGrade::detected : ara::ARAContentGrade::initial;
}

std::unique_ptr<ara::ContentReader> ZernoDocumentController::doCreatePlaybackRegionContentReader (ara::ARAPlaybackRegion* region,
                                                                                                 ara::ARAContentType type,
                                                                                                 const ara::ARAContentTimeRange* range)
{
    // Types other than notes get no record and therefore no reader.
    const auto record = type == ara::ARAContentType::notes ? getRegionResults (region) : nullptr;

    if (record == nullptr || record->notes == nullptr)
        return {};

    // Source time to the host's timeline.
    const auto offset = region->getStartInPlaybackTime() - region->getStartInAudioModificationTime();
    // Offset is playback start minus source start. A region at 10 s on the timeline that starts 2
    // s into its audio gives 8 s.
    return std::make_unique<ZernoAraNoteContentReader> (record, range, offset);
}

bool ZernoDocumentController::doIsAudioSourceContentAnalysisIncomplete (const ara::ARAAudioSource* source, ara::ARAContentType type)
{
    if (type != ara::ARAContentType::notes)
        return false;

    // Stale tasks count too: the source stays incomplete until every note task reading it has
    // ended or been removed.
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

    // One request per region; regions without a sequence are turned away by queueAudioToMidiTask,
    // and regions sharing a source are merged by its coverage check.
    for (auto* modification : source->getAudioModifications())
        for (auto* region : modification->getPlaybackRegions())
            queueAudioToMidiTask (region->getRegionSequence(), region);
}
