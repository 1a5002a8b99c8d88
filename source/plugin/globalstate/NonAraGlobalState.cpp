/*
 * Runs the non-ARA document. It keeps each track's captured clips (name and timeline window) in a
 * map keyed by track name, turns the pitch model's analysis requests into note and spectrogram
 * tasks, and saves and restores one track's clips with their results. A request passes through a
 * queue function, which checks for the group, for a task already covering it and for the clip
 * files, and puts a task on a pending list. The start functions open readers and move tasks to the
 * running lists, and the collection timer polls those lists, stores finished results against clips
 * still present and starts more. Note tasks run one at a time and spectrograms up to
 * maxRunningSpectrogramTasks at once. Reading a state orders its steps so that restored clips find
 * their results before they are registered.
 */
#include "plugin/globalstate/NonAraGlobalState.h"

#include "analysis/audiofile/FormatReaderSamples.h"
#include "analysis/tasks/NoteAnalysisResult.h"
#include "analysis/tasks/StoredNoteRecord.h"
#include "model/CheckedStreamReader.h"
#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"
#include "plugin/globalstate/AnalysisScheduling.h"
#include "plugin/logging/Logging.h"
#include "plugin/state/PitchDataRecord.h"
#include "plugin/state/TrackSettingsRecord.h"
#include "plugin/state/TreeText.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace
{
using namespace AnalysisScheduling;

const juce::String songModelTag ("SongModel");
const char* const stateReadError = "ERROR Reading plug-in state: ";

/** The part of the document block every document has: version, tag, song model, track. */
bool writeStateHead (juce::OutputStream& out, const SongModelNonAra& songModel, const juce::String& trackName)
{
    // The block is written as version, tag, song model and track name, and readStateBlock reads
    // them back in that order.
    if (! (out.writeInt (NonAraGlobalState::stateVersion) && out.writeString (songModelTag)))
        return false;

    songModel.writeState (out);
    return out.writeString (trackName);
}

/** Whether a task of the track reads the clip (any clip of the track when the name is empty). */
bool readsClip (const juce::String& taskTrack, const juce::Array<juce::File>& files, const juce::String& trackName,
                const juce::String& clipName)
{
    // Only file names are compared, not folders. Example: a task of track "Vox" reading a.wav and
    // b.wav reads ("Vox", "b.wav") and ("Vox", ""), but not ("Vox", "c.wav") or ("Bass", "a.wav").
    return taskTrack == trackName
        && (clipName.isEmpty()
            || std::any_of (files.begin(), files.end(), [&clipName] (const juce::File& f) { return f.getFileName() == clipName; }));
}

/** The record of a clip without results: its place on the timeline and no analysis. */
std::shared_ptr<AAudioToPitch::OutputResults> unanalysedClipRecord (const NonAraGlobalState::AudioClip& clip)
{
    // The playback window is the clip's window and the source runs from 0 to its length. Example:
    // a clip at 4..9 gives playback 4..9 and sourceEnd 5.
    auto record = std::make_shared<AAudioToPitch::OutputResults>();
    record->playbackStart = clip.start;
    record->playbackEnd = clip.end;
    record->sourceEnd = clip.end - clip.start;
    return record;
}

/** Readers for every clip file, or none when any cannot be opened or read (named in the
    log), so a task never starts with readers that do not pair with its files. */
std::vector<std::unique_ptr<juce::AudioFormatReader>> openReaders (juce::AudioFormatManager& formats,
                                                                   const juce::Array<juce::File>& files,
                                                                   const juce::String& taskName)
{
    // All or nothing: the first failure returns an empty vector, which both start functions take
    // as the signal to drop the task.
    std::vector<std::unique_ptr<juce::AudioFormatReader>> readers;

    for (const auto& file : files)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
        {
            logLine ("ERROR " + taskName + " analysis dropped: cannot open the captured file " + file.getFullPathName());
            return {};
        }

        juce::FileInputStream stream (file);

        // A file that opens is also checked for a frame size that cannot be read, before any
        // analysis starts.
        if (const auto problem = findUnreadableFrameSize (*reader, stream); problem.isNotEmpty())
        {
            logLine ("ERROR " + taskName + " analysis dropped: cannot read the captured file " + file.getFullPathName() + ": " + problem);
            return {};
        }

        readers.push_back (std::move (reader));
    }

    return readers;
}
} // namespace

//==============================================================================
std::unique_ptr<NonAraGlobalState> NonAraGlobalState::create()
{
    return std::unique_ptr<NonAraGlobalState> (new NonAraGlobalState());
}

NonAraGlobalState::NonAraGlobalState()
    : collectionTimer ([this] { collectResults(); })
{
    // The model installed here is a SongModelNonAra, which the cast in getNonAraSongModel relies
    // on.
    setSongModel (std::make_unique<SongModelNonAra>());
    // This object is registered as the pitch model's callbacks and as its listener; the destructor
    // undoes both after the tasks are gone.
    getPitchModel().setCallbacks (this);
    getPitchModel().addListener (this);
}

NonAraGlobalState::~NonAraGlobalState()
{
    // Stopped first, so that no collection runs while the tasks are torn down.
    collectionTimer.stopTimer();

    // Pending tasks are dropped without notice because none has started or sent a start notice.
    pendingNoteTasks.clear();

    // Each cancel removes at most one task, the first of that track name, which here is the front
    // one; the loop repeats until none are left. Each removal sends the finish notice that matches
    // the task's start notice.
    while (! runningNoteTasks.empty())
        cancelAudioToMidiTask (runningNoteTasks.front()->getTrackName());

    pendingSpectrogramTasks.clear();

    while (! runningSpectrogramTasks.empty())
        cancelSpectrogramTask (runningSpectrogramTasks.front()->trackName);

    getPitchModel().removeListener (this);
    getPitchModel().setCallbacks (nullptr);
    logLine ("NonAra Controller closing");
}

SongModelNonAra& NonAraGlobalState::getNonAraSongModel() const noexcept
{
    return *static_cast<SongModelNonAra*> (getSongModel());
}

//==============================================================================
void NonAraGlobalState::addTrack (const juce::String& trackName)
{
    // An empty track name gets no clip list and no group.
    if (trackName.isEmpty())
        return;

    // try_emplace leaves an existing clip list untouched.
    clips.try_emplace (trackName);

    // Also when a clip came first and made the list: the track needs its group to be
    // analysed at all (the model keeps a group that exists).
    getPitchModel().addGroup (trackName, trackName,
                              getLookAndFeel().findColour (ZernoLookAndFeel::highlightColourId).getARGB());
}

// Examples: "a.wav" passes, while "", ".", "..", "~a.wav", "sub/a.wav" and "sub\a.wav" fail. A
// name that passes therefore makes getClipFile name an entry directly inside the capture folder.
bool NonAraGlobalState::isPlainFileName (const juce::String& name)
{
    // The framework reads a leading "~" as a home folder, or as a path relative to the
    // host's working folder when no user has that name.
    return name.isNotEmpty() && name != "." && name != ".." && ! name.startsWithChar ('~') && ! name.containsAnyOf ("/\\");
}

void NonAraGlobalState::addClip (const juce::String& trackName, const juce::String& clipName, double startSeconds,
                                 double lengthSeconds)
{
    if (! isPlainFileName (clipName))
    {
        logLine ("ERROR Clip ignored: \"" + clipName + "\" is not a file name in the capture folder");
        return;
    }

    // operator[] creates the track's list when it is absent, but adds no group.
    auto& list = clips[trackName];

    // A second clip of the same name in a track is ignored, with no model update and no
    // state-change signal.
    if (std::any_of (list.begin(), list.end(), [&clipName] (const auto& clip) { return clip->name == clipName; }))
        return;

    // The end is start plus length. Example: start 2.0 and length 3.0 give clip window 2..5 and
    // source range 0..3.
    list.push_back (std::make_shared<AudioClip> (AudioClip { clipName, startSeconds, startSeconds + lengthSeconds }));
    getPitchModel().updateRegion (trackName, clipName, startSeconds, startSeconds + lengthSeconds, 0.0, lengthSeconds);
    stateChanged();
}

std::vector<juce::String> NonAraGlobalState::getClipKeys (const juce::String& trackName) const
{
    std::vector<juce::String> keys;

    // Keys take the form "track|clip", for example "Vox|a.wav", in the order the clips were added;
    // an unknown track gives none.
    if (const auto* list = getClips (trackName))
        for (const auto& clip : *list)
            keys.push_back (trackName + "|" + clip->name);

    return keys;
}

const NonAraGlobalState::ClipList* NonAraGlobalState::getClips (const juce::String& trackName) const
{
    const auto found = clips.find (trackName);
    // Points into the map and stays valid until that track's entry is erased.
    return found != clips.end() ? &found->second : nullptr;
}

std::shared_ptr<NonAraGlobalState::AudioClip> NonAraGlobalState::findClip (const juce::String& trackName,
                                                                         const juce::String& clipName) const
{
    if (const auto* list = getClips (trackName))
        for (const auto& clip : *list)
            if (clip->name == clipName)
                return clip;

    return nullptr;
}

bool NonAraGlobalState::removeClip (const juce::String& trackName, const juce::String& clipName)
{
    const auto found = clips.find (trackName);

    if (found == clips.end())
        return false;

    auto& list = found->second;
    // remove_if gathers every clip of that name at the end; when none matched, nothing is erased
    // and the caller is told false.
    const auto removed = std::remove_if (list.begin(), list.end(),
                                         [&clipName] (const auto& clip) { return clip->name == clipName; });

    if (removed == list.end())
        return false;

    list.erase (removed, list.end());
    return true;
}

void NonAraGlobalState::stateChanged()
{
    if (onStateChanged != nullptr)
        onStateChanged();
}

void NonAraGlobalState::storeClipResults (const juce::String& clipName, const juce::String& trackName,
                                          std::shared_ptr<AAudioToPitch::OutputResults> results)
{
    getPitchModel().storeNoteLayer ({ clipName.toStdString(), trackName.toStdString(), 1, 0 }, std::move (results));
    stateChanged();
}

juce::File NonAraGlobalState::getClipFile (const juce::String& clipName)
{
    return getSettings().getCaptureFolder().getChildFile (clipName);
}

std::int32_t NonAraGlobalState::getNoteColour()
{
    return (std::int32_t) juce::Colour::fromString (getSettings().getMidiNoteColour()).getARGB();
}

//==============================================================================
std::optional<juce::Array<juce::File>> NonAraGlobalState::findClipFiles (const juce::String& trackName,
                                                                         const juce::String& clipName,
                                                                         const juce::String& missingMessage)
{
    juce::Array<juce::File> files;

    if (clipName.isNotEmpty())
    {
        // A single clip name that is not a plain file name becomes an empty File, which the check
        // below treats as missing.
        files.add (isPlainFileName (clipName) ? getClipFile (clipName) : juce::File());
    }
    else
    {
        for (const auto& key : getClipKeys (trackName))
        {
            // A key that does not split into exactly a track and a clip adds no file.
            const auto parts = juce::StringArray::fromTokens (key, "|", {});

            if (parts.size() == 2)
                files.add (getClipFile (parts[1]));
        }
    }

    // One missing file fails the whole request: nullopt is returned after the alert. A track with
    // no clips gives an empty array without any alert.
    for (const auto& file : files)
    {
        if (file == juce::File() || ! file.existsAsFile())
        {
            alertMissingAudio (missingMessage);
            return std::nullopt;
        }
    }

    return files;
}

void NonAraGlobalState::alertMissingAudio (const juce::String& message)
{
    // Repeats are suppressed while the flag is set. The 1 ms timer fires on a later message-loop
    // turn, so a burst of failed requests within one pass shows a single alert.
    if (missingAudioAlerted)
        return;

    missingAudioAlerted = true;
    missingAudioAlertEnd.startTimer (1);
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                        .withTitle ("Capture Audio file not found")
                        .withMessage (message)
                        .withButton ("Ok"));
}

void NonAraGlobalState::queueAudioToMidiTask (const juce::String& trackName, const juce::String& clipName)
{
    auto key = trackName;
    // An unknown group, or a request a current task already covers, queues nothing.
    const auto index = getPitchModel().findGroupIndex (key);

    if (index < 0 || isNoteRequestCovered (trackName, clipName))
        return;

    // The algorithm comes from the group's settings, and the profile is looked up by that name.
    const auto algorithm = getPitchModel().getGroupString (index, IDs::PitchAlgoName).toStdString();
    const auto* profile = getPitchModel().getProfile (algorithm);

    auto files = findClipFiles (trackName, clipName, missingAudioForNotes);

    if (! files.has_value() || files->isEmpty())
        return;

    auto task = std::make_unique<AudioToMidiTask_NonAra> (trackName, *files, algorithm, *profile, shouldTuneBeforeAnalysis(),
                                                          getFormatManager());
    // Records the track's reanalysis count as it is now; answersCurrentRequest later compares it
    // with the model's to tell that a task has gone stale.
    task->reanalysisCount = getPitchModel().getReanalysisCount (trackName);
    pendingNoteTasks.push_back (std::move (task));
    startNextAudioToMidiTask();
}

bool NonAraGlobalState::answersCurrentRequest (const AudioToMidiTask_NonAra& task)
{
    return getPitchModel().isCurrentNoteRequest (task.getTrackName(), task.getAlgorithmName(), task.reanalysisCount);
}

bool NonAraGlobalState::isNoteRequestCovered (const juce::String& trackName, const juce::String& clipName)
{
    // A stale task covers nothing: its results are dropped when it ends.
    const auto covers = [&] (const auto& task)
    {
        return answersCurrentRequest (*task) && readsClip (task->getTrackName(), task->getClipFiles(), trackName, clipName);
    };

    // A running task covers any request of its track and clip. A pending task counts only for a
    // single-clip request, so a whole-track request (empty clipName) is queued even while pending
    // tasks of the track exist.
    return std::any_of (runningNoteTasks.begin(), runningNoteTasks.end(), covers)
        || (clipName.isNotEmpty() && std::any_of (pendingNoteTasks.begin(), pendingNoteTasks.end(), covers));
}

bool NonAraGlobalState::isWholeTrackQueued (const juce::String& trackName)
{
    const auto* trackClips = getClips (trackName);

    const auto readsEveryClip = [&] (const auto& task)
    {
        return std::all_of (trackClips->begin(), trackClips->end(), [&] (const auto& clip)
                            { return readsClip (task->getTrackName(), task->getClipFiles(), trackName, clip->name); });
    };

    // Needs a pending current task that reads each of the track's clips. A track with no clips is
    // met by any current pending task of it, and an unknown track gives false.
    return trackClips != nullptr
        && std::any_of (pendingNoteTasks.begin(), pendingNoteTasks.end(),
                        [&] (const auto& task) { return answersCurrentRequest (*task) && readsEveryClip (task); });
}

void NonAraGlobalState::queueSpectrogramTask (const juce::String& trackName, const juce::String& clipName)
{
    auto key = trackName;
    const auto index = getPitchModel().findGroupIndex (key);

    // Only running spectrogram tasks are checked for an existing one.
    if (findSpectrogramTask (trackName, clipName) != nullptr || index < 0)
        return;

    auto files = findClipFiles (trackName, clipName,
                                "The original Captured audio file is not found, you need to re-capture the audio to show the spectrogram.");

    if (! files.has_value() || files->isEmpty())
        return;

    // The files, group name and note colour are fixed in the task when it is queued.
    auto task = std::make_unique<SpectrogramTask_NonAra>();
    task->formatManager = &getFormatManager();
    task->trackName = trackName;
    task->clipFiles = *files;
    task->groupName = getPitchModel().getGroupString (index, IDs::GroupName);
    task->colour = getNoteColour();
    pendingSpectrogramTasks.push_back (std::move (task));
    startNextSpectrogramTask();
}

void NonAraGlobalState::startNextAudioToMidiTask()
{
    // At most one note task runs at a time: after one starts, the running list is no longer empty
    // and the loop ends. A task whose readers fail is skipped and the next one is tried.
    while (runningNoteTasks.empty() && ! pendingNoteTasks.empty())
    {
        auto task = std::move (pendingNoteTasks.front());
        pendingNoteTasks.erase (pendingNoteTasks.begin());

        // A clip that cannot be opened drops its task; the tasks behind it go on.
        task->readers = openReaders (getFormatManager(), task->getClipFiles(), noteTaskName);

        if (task->readers.empty())
            continue;

        // The start notice goes out only for a task that actually starts; collection or
        // cancellation later sends the matching finish notice.
        getPitchModel().notifyAnalysisStarted (noteTaskName, task->getTrackName());
        task->results.reserve (task->readers.size());
        task->startAnalysis();
        runningNoteTasks.push_back (std::move (task));
        collectionTimer.startTimer (collectionIntervalMs);
    }
}

void NonAraGlobalState::startNextSpectrogramTask()
{
    // Each call starts at most one task even when slots are free. Queueing and each collection
    // that frees a slot call it again; for example, five queued spectrograms with free slots start
    // one per call.
    while (runningSpectrogramTasks.size() < maxRunningSpectrogramTasks && ! pendingSpectrogramTasks.empty())
    {
        auto task = std::move (pendingSpectrogramTasks.front());
        pendingSpectrogramTasks.erase (pendingSpectrogramTasks.begin());
        task->readers = openReaders (getFormatManager(), task->clipFiles, spectrogramTaskName);

        if (task->readers.empty())
            continue;

        getPitchModel().notifyAnalysisStarted (spectrogramTaskName, task->trackName);
        task->results.reserve (task->readers.size());
        task->startAnalysis();
        runningSpectrogramTasks.push_back (std::move (task));
        collectionTimer.startTimer (collectionIntervalMs);
        return; // one start per call
    }
}

AudioToMidiTask_NonAra* NonAraGlobalState::findAudioToMidiTask (const juce::String& trackName, const juce::String& clipName) const
{
    // Returns the first running note task that reads the clip; an empty clipName matches any task
    // of the track.
    for (const auto& task : runningNoteTasks)
        if (readsClip (task->getTrackName(), task->getClipFiles(), trackName, clipName))
            return task.get();

    return nullptr;
}

SpectrogramTask_NonAra* NonAraGlobalState::findSpectrogramTask (const juce::String& trackName, const juce::String& clipName) const
{
    for (const auto& task : runningSpectrogramTasks)
        if (readsClip (task->trackName, task->clipFiles, trackName, clipName))
            return task.get();

    return nullptr;
}

bool NonAraGlobalState::cancelAudioToMidiTask (const juce::String& trackName)
{
    // Running tasks are searched before pending ones, and at most one task is cancelled per call.
    for (auto it = runningNoteTasks.begin(); it != runningNoteTasks.end(); ++it)
    {
        if ((*it)->getTrackName() == trackName)
        {
            // The task is taken out of the list before it is cancelled, is destroyed when this
            // block ends, and gets the finish notice that its start sent.
            auto task = std::move (*it);
            runningNoteTasks.erase (it);
            task->cancelAnalysis();
            getPitchModel().notifyAnalysisFinished (noteTaskName, trackName);
            return true;
        }
    }

    for (auto it = pendingNoteTasks.begin(); it != pendingNoteTasks.end(); ++it)
    {
        if ((*it)->getTrackName() == trackName)
        {
            // A pending task never sent a start notice, so none is sent for it here.
            pendingNoteTasks.erase (it);
            return true;
        }
    }

    return false;
}

bool NonAraGlobalState::cancelSpectrogramTask (const juce::String& trackName)
{
    for (auto it = runningSpectrogramTasks.begin(); it != runningSpectrogramTasks.end(); ++it)
    {
        if ((*it)->trackName == trackName)
        {
            auto task = std::move (*it);
            runningSpectrogramTasks.erase (it);
            task->cancelAnalysis();
            getPitchModel().notifyAnalysisFinished (spectrogramTaskName, trackName);
            return true;
        }
    }

    for (auto it = pendingSpectrogramTasks.begin(); it != pendingSpectrogramTasks.end(); ++it)
    {
        if ((*it)->trackName == trackName)
        {
            pendingSpectrogramTasks.erase (it);
            return true;
        }
    }

    return false;
}

//==============================================================================
void NonAraGlobalState::collectResults()
{
    // Each start function runs only after a task was collected, since only then can a running slot
    // have freed. The timer keeps ticking either way.
    if (collectAudioToMidiResults())
        startNextAudioToMidiTask();

    if (collectSpectrogramResults())
        startNextSpectrogramTask();
}

bool NonAraGlobalState::collectAudioToMidiResults()
{
    bool anyCollected = false;
    // Stale tracks are gathered here and queued only after the loop. Queueing can start a task and
    // push onto runningNoteTasks, which would invalidate the loop's iterator.
    juce::StringArray tracksToAnalyseAgain;

    for (auto it = runningNoteTasks.begin(); it != runningNoteTasks.end();)
    {
        // Unfinished tasks stay where they are.
        if (! (*it)->isFinished())
        {
            ++it;
            continue;
        }

        auto task = std::move (*it);
        it = runningNoteTasks.erase (it);
        anyCollected = true;
        const auto& track = task->getTrackName();

        // A stale task was not cancelled, but the model's request changed while it ran. Its
        // results are discarded and its track is queued again.
        if (! task->isCancelled() && ! answersCurrentRequest (*task))
        {
            logLine ("Audio to MIDI analysis of track " + track
                     + " dropped: the track's model changed or it was re-analysed meanwhile; analysing it again");
            tracksToAnalyseAgain.addIfNotAlreadyThere (track);
        }
        else if (! task->isCancelled())
        {
            const auto& files = task->getClipFiles();

            // Results pair with clip files by index, and the shorter of the two bounds the loop.
            for (size_t k = 0; k < task->results.size() && k < (size_t) files.size(); ++k)
            {
                const auto clipName = files[(int) k].getFileName();
                const auto& result = task->results[k];

                if (! isStorableNoteResult (result))
                {
                    logLine ("Audio to MIDI analysis completed but results are empty for track: " + track
                             + ", audio file: " + clipName);
                    continue;
                }

                // A clip removed meanwhile, through layerRemoved or groupRemoved, is skipped.
                const auto clip = findClip (track, clipName);

                if (clip == nullptr)
                    continue; // removed while it was analysed

                // The record is placed at the clip's window with its source starting at 0.
                // Example: a clip at 4..9 gives playback 4..9 and source 0..5, in the colour from
                // the settings.
                auto record = makeStoredNoteRecord (*result);
                record->playbackStart = clip->start;
                record->playbackEnd = clip->end;
                record->sourceStart = 0.0;
                record->sourceEnd = clip->end - clip->start;
                record->colour = getNoteColour();

                // A silent clip's task has said so already.
                if (result->notes->byStart.empty() && ! result->silent)
                    logLine ("Audio to MIDI analysis completed but no note events were generated for track: " + track
                             + ", audio file: " + clipName);

                storeClipResults (clipName, track, std::move (record));
            }
        }

        // Every collected task gets its finish notice, whether it was cancelled, stale or stored.
        getPitchModel().notifyAnalysisFinished (noteTaskName, track);
    }

    // A re-analysis queued the whole track already.
    for (const auto& track : tracksToAnalyseAgain)
        if (! isWholeTrackQueued (track))
            queueAudioToMidiTask (track, {});

    // True when any task left the running list, which tells collectResults to start the next.
    return anyCollected;
}

bool NonAraGlobalState::collectSpectrogramResults()
{
    bool anyCollected = false;

    for (auto it = runningSpectrogramTasks.begin(); it != runningSpectrogramTasks.end();)
    {
        if (! (*it)->isFinished())
        {
            ++it;
            continue;
        }

        auto task = std::move (*it);
        it = runningSpectrogramTasks.erase (it);
        anyCollected = true;

        if (! task->isCancelled())
        {
            // Layers pair with clip files by index. A null layer or a clip that has since gone is
            // skipped.
            for (size_t k = 0; k < task->results.size() && k < (size_t) task->clipFiles.size(); ++k)
            {
                auto& layer = task->results[k];
                const auto clip = findClip (task->trackName, task->clipFiles[(int) k].getFileName());

                if (layer == nullptr || clip == nullptr)
                    continue;

                // Example: a clip at 4..9 gives the layer playback 4..9 and source 0..5.
                layer->setPlaybackRange (clip->start, clip->end);
                layer->setSourceRange (0.0, clip->end - clip->start);
                layer->setColour (getNoteColour());
                getPitchModel().storeSpectrogramLayerByKey (layer->key, layer);
            }
        }

        // Sent for cancelled tasks too, which balances the task's start notice.
        getPitchModel().notifyAnalysisFinished (spectrogramTaskName, task->trackName);
    }

    return anyCollected;
}

//==============================================================================
void NonAraGlobalState::analyzeTrackSpectrogram (const juce::String& group)                        { queueSpectrogramTask (group, {}); }
// These adapters pass the pitch model's group and source names on as track and clip names.
void NonAraGlobalState::analyzeRegionSpectrogram (const juce::String& group, const juce::String& source) { queueSpectrogramTask (group, source); }
std::vector<juce::String> NonAraGlobalState::getRegionKeys (const juce::String& group)             { return getClipKeys (group); }

void NonAraGlobalState::analyzeTrackNotes (const juce::String& group)
{
    // The queued tasks of the track answer an older request and have no worker to wait for;
    // a running one ends on its own and its results are dropped then.
    pendingNoteTasks.erase (std::remove_if (pendingNoteTasks.begin(), pendingNoteTasks.end(),
                                            [&group] (const auto& task) { return task->getTrackName() == group; }),
                            pendingNoteTasks.end());
    // With the track's pending tasks gone, a current running task still covers the request, and
    // then nothing new is queued.
    queueAudioToMidiTask (group, {});
}

void NonAraGlobalState::analyzeRegionNotes (const juce::String& group, const juce::String& source)
{
    // A state being read names the track's model only after its clips; readState asks then.
    if (! readingState)
        queueAudioToMidiTask (group, source);
}

bool NonAraGlobalState::isAnalyzingNotes (const juce::String& group)
{
    // Only running tasks count; a queued but unstarted task does not.
    return findAudioToMidiTask (group, {}) != nullptr;
}

void NonAraGlobalState::groupRemoved (const juce::String& group)
{
    // Results of running tasks for these clips find no clip when collected and are skipped.
    clips.erase (group);
}

void NonAraGlobalState::layerRemoved (const juce::String& group, const juce::String& source)
{
    // The state-change signal fires only when a clip actually went.
    if (removeClip (group, source))
        stateChanged();
}

//==============================================================================
bool NonAraGlobalState::writeEmptyState (juce::OutputStream& out)
{
    // Uses a default song model and an empty track name, so a reader stops right after the track
    // name.
    return writeStateHead (out, SongModelNonAra(), {});
}

bool NonAraGlobalState::writeState (juce::OutputStream& out, const juce::String& trackName)
{
    // With an empty track name, the block ends after the head, as readStateBlock expects.
    if (! writeStateHead (out, getNonAraSongModel(), trackName))
        return false;

    if (trackName.isEmpty())
        return true;

    const auto* found = getClips (trackName);
    // A copy of the list; an unknown track writes a clip count of 0.
    const auto trackClips = found != nullptr ? *found : ClipList();

    // The clip count comes first, then one key and one record for each clip.
    if (! out.writeInt ((int) trackClips.size()))
        return false;

    for (const auto& clip : trackClips)
    {
        const auto key = trackName + "|" + clip->name;
        // The layer is looked up by the same "track|clip" key that getClipKeys builds.
        auto results = getPitchModel().getLayer (key);

        // A clip still to be analysed (a first or a new analysis) keeps its place.
        if (results == nullptr)
            results = unanalysedClipRecord (*clip);

        if (! out.writeString (key))
            return false;

        if (! writePitchDataRecord (out, results))
        {
            logLine ("ERROR Writing ARA to persist data!");
            return false;
        }
    }

    // Track settings and then edited notes follow the clips, in the order readStateBlock reads
    // them.
    writeTrackSettings (getPitchModel(), out, trackName);
    writeNotesEdited (getPitchModel(), out, trackName);
    return true;
}

bool NonAraGlobalState::readState (juce::InputStream& in, ZernoNonAraPlaybackRenderer* renderer)
{
    juce::String trackName;
    bool read = false;

    {
        // ScopedValueSetter resets readingState on every return path of readStateBlock, so
        // analyzeRegionNotes queues again afterwards.
        const juce::ScopedValueSetter<bool> reading (readingState, true);
        read = readStateBlock (in, renderer, trackName);
    }

    // Clips saved before their analysis finished are analysed as new captures are, with
    // the model the track's settings name (read after the clips).
    getPitchModel().requestMissingNoteLayers (trackName);
    // The request runs even when reading failed, with whatever track name was read, which may be
    // empty.
    return read;
}

bool NonAraGlobalState::readStateBlock (juce::InputStream& in, ZernoNonAraPlaybackRenderer* renderer,
                                        juce::String& trackName)
{
    // Logs the reason with the common prefix and returns false.
    const auto fail = [] (const juce::String& why)
    {
        logLine (stateReadError + why);
        return false;
    };

    CheckedStreamReader reader (in);
    int version = 0;
    std::string tag;

    if (! reader.readInt (version))
        return fail ("no document block");

    // Accepts versions from 1 to stateVersion; for example, 0 or stateVersion + 1 is rejected.
    if (version < 1 || version > stateVersion)
        return fail ("unknown version " + juce::String (version));

    if (! reader.readString (tag) || juce::String (tag) != songModelTag)
        return fail ("no song model");

    // Its reader logs why it failed; what follows it cannot be found then.
    if (! getNonAraSongModel().readState (in))
        return false;

    if (! TreeText::readUtf8 (reader, trackName))
        return fail ("track name cut short or not UTF-8");

    // An empty name is a block with no track, like the one writeEmptyState writes.
    if (trackName.isEmpty())
        return true;

    // The renderer learns the track name before any clip is read.
    if (renderer != nullptr)
        renderer->setGroupName (trackName);

    // Makes the track's list and its group before its clips, since the group is needed for
    // analysis.
    addTrack (trackName);

    int clipCount = 0;

    if (! reader.readInt (clipCount))
        return fail ("no clip count");

    // The smallest entry: an empty key's NUL and an empty record.
    constexpr juce::int64 minimumEntrySize = 1 + 4 + 8 + 8 + 4 + 4 * 8 + 4 + 4 + 4;

    // The minimum entry sums to 69 bytes. For example, a count of 1000 needs room for at least
    // 69,000 bytes, or it is rejected before the loop runs.
    if (clipCount < 0 || ! reader.canHold (clipCount, minimumEntrySize))
        return fail ("clip count " + juce::String (clipCount) + " beyond the data");

    // A clip is registered once: a later entry of the same name would replace the first
    // one's record but not its place, and the next save would differ from this state.
    std::set<juce::String> clipsRead;

    for (int i = 0; i < clipCount; ++i)
    {
        juce::String key;

        if (! TreeText::readUtf8 (reader, key))
            return fail ("clip key cut short or not UTF-8");

        // "Vox|a.wav" gives "a.wav" and "Vox|a|b" gives "a|b". A key without '|' gives an empty
        // name, which the check below rejects.
        const auto clipName = key.containsChar ('|') ? key.fromFirstOccurrenceOf ("|", false, false) : juce::String();

        // The record is read before the name checks, so a skipped entry still consumes its bytes
        // and the next key starts in the right place.
        auto results = readPitchDataRecord (in, version);

        if (results == nullptr)
            return false; // the record's reader said why

        // Never a path: the clip must stay in the capture folder.
        if (! isPlainFileName (clipName))
        {
            logLine ("ERROR Reading plug-in state: clip \"" + clipName + "\" ignored, not a file name in the capture folder");
            continue;
        }

        // Example: start 10 and length 5 pass. A negative, NaN or infinite value fails, and so
        // does an end at 1.0e7 seconds or later.
        const auto start = results->playbackStart;
        const auto length = results->playbackEnd - results->playbackStart;

        // A window the song timeline cannot hold would reach the players' sample positions.
        if (! (std::isfinite (start) && std::isfinite (length) && start >= 0.0 && length >= 0.0 && start + length < 1.0e7))
        {
            logLine ("ERROR Reading plug-in state: clip \"" + clipName + "\" ignored, its place on the timeline is not valid");
            continue;
        }

        // The name is inserted only after the other checks, so an invalid first entry does not
        // block a later valid one of the same name.
        if (! clipsRead.insert (clipName).second)
        {
            logLine ("ERROR Reading plug-in state: clip \"" + clipName + "\" ignored, the state names it before");
            continue;
        }

        // Results first, so that registering the clip finds them and asks for no analysis;
        // a record without an analysis is a clip to analyse.
        if (holdsNoteMatrix (*results))
            storeClipResults (clipName, trackName, std::move (results));

        // The clip's window comes from the record's playback start and length.
        addClip (trackName, clipName, start, length);
    }

    // A block that ends here keeps the track's settings as they are.
    if (version > 2 && ! in.isExhausted() && ! readTrackSettings (getPitchModel(), in, trackName))
        return fail ("track settings cut short");

    // Read after the track settings, matching the order writeState uses.
    readNotesEdited (getPitchModel(), in, trackName);
    return true;
}
