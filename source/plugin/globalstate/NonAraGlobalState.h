#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "analysis/pitchmodel/PitchModelDocControllerCallbacks.h"
#include "analysis/tasks/AudioToMidiTask_NonAra.h"
#include "analysis/tasks/SpectrogramTask_NonAra.h"
#include "model/SongModelNonAra.h"
#include "plugin/globalstate/GlobalState.h"
#include "plugin/globalstate/LambdaTimer.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class ZernoNonAraPlaybackRenderer;

/** The document of a plug-in instance that no ARA document is bound to: the global state
    of the capture workflow. It keeps the captured clips of each track, runs their note and
    spectrogram analyses in the background (collected every 200 ms into the pitch model),
    answers the pitch model's analysis requests and reads and writes the document's block
    of the plug-in state. Owned by the processor.

    Message thread only; the analysis workers touch nothing of this object.
*/
class NonAraGlobalState : public GlobalState,
                          public PitchModelDocControllerCallbacks,
                          public PitchModel::Listener
{
public:
    /** One captured clip: its WAV file's name in the capture folder (also its source key in
        the pitch model) and where it lies on the song timeline, in seconds. */
    struct AudioClip
    {
        juce::String name;
        double start = 0.0;
        double end = 0.0;
    };

    using ClipList = std::vector<std::shared_ptr<AudioClip>>;

    /** Called on the message thread whenever something the saved state carries changes: a
        clip added or removed, a clip's notes stored. */
    std::function<void()> onStateChanged;

    /** The only version of the state block written; 1 to 5 are read. */
    static constexpr int stateVersion = 5;

    /** A global state with a non-ARA song model, registered with its pitch model. */
    static std::unique_ptr<NonAraGlobalState> create();

    /** Cancels the analyses (waiting for a running worker) before the base goes. */
    ~NonAraGlobalState() override;

    SongModelNonAra& getNonAraSongModel() const noexcept;

    //==============================================================================
    /** Makes the track's clip list and its pitch group (which keeps a group that exists). */
    void addTrack (const juce::String& trackName);

    /** Registers a clip and its window in the pitch model (which asks for its analysis when
        no result is stored for it). Nothing when the track has a clip of that name, or when
        the name is not a plain file name (logged): a clip must stay in the capture folder. */
    void addClip (const juce::String& trackName, const juce::String& clipName, double startSeconds, double lengthSeconds);

    /** "track|clip" per clip of the track, in clip order; empty for an unknown track. */
    std::vector<juce::String> getClipKeys (const juce::String& trackName) const;

    /** The track's clips, or null for an unknown track. */
    const ClipList* getClips (const juce::String& trackName) const;

    /** Stores a clip's analysis as its note layer, telling the listeners. */
    void storeClipResults (const juce::String& clipName, const juce::String& trackName,
                           std::shared_ptr<AAudioToPitch::OutputResults> results);

    /** Where a clip's file is: the child of that name of the current capture folder. */
    juce::File getClipFile (const juce::String& clipName);

    /** Whether a name can be a clip's: a non-empty file name without a folder part that
        does not begin with "~". */
    static bool isPlainFileName (const juce::String& name);

    /** The "Capture Audio file not found" alert with this message: one for all the requests
        of one user action or state read, however many clips miss their audio. */
    void alertMissingAudio (const juce::String& message);

    static constexpr auto missingAudioForNotes
        = "The original Captured audio file is not found, you need to re-capture the audio to in order to compute midi.";

    //==============================================================================
    /** Writes the document block of the plug-in state for the played track: every clip,
        one without results with its place only. */
    bool writeState (juce::OutputStream& out, const juce::String& trackName);

    /** Writes the document block of a document with nothing in it (a fresh song model, no
        track): what writeState gives before anything is captured or restored. */
    static bool writeEmptyState (juce::OutputStream& out);

    /** Reads a document block: the song model, the played track (given to the renderer),
        its clips with their results and its settings; clips without results are then
        analysed. Stops at the first damaged part with one "ERROR" log line and false; what
        was read before stays, except that an unknown version or tag applies nothing. */
    bool readState (juce::InputStream& in, ZernoNonAraPlaybackRenderer* renderer);

    //==============================================================================
    void queueAudioToMidiTask (const juce::String& trackName, const juce::String& clipName);
    void queueSpectrogramTask (const juce::String& trackName, const juce::String& clipName);

    /** The first running task of the track that reads the clip (any clip when empty). */
    AudioToMidiTask_NonAra* findAudioToMidiTask (const juce::String& trackName, const juce::String& clipName) const;
    SpectrogramTask_NonAra* findSpectrogramTask (const juce::String& trackName, const juce::String& clipName) const;

    /** Cancels the track's running task (waiting for its worker) or drops its first pending
        one; false when it has neither. */
    bool cancelAudioToMidiTask (const juce::String& trackName);
    bool cancelSpectrogramTask (const juce::String& trackName);

    int getNumRunningNoteTasks() const noexcept        { return (int) runningNoteTasks.size(); }
    int getNumPendingNoteTasks() const noexcept        { return (int) pendingNoteTasks.size(); }
    int getNumRunningSpectrogramTasks() const noexcept { return (int) runningSpectrogramTasks.size(); }
    int getNumPendingSpectrogramTasks() const noexcept { return (int) pendingSpectrogramTasks.size(); }

    /** One pass of the collection timer: finished note tasks, then spectrogram tasks. */
    void collectResults();

    //==============================================================================
    // PitchModelDocControllerCallbacks
    void analyzeTrackNotes (const juce::String& group) override;
    void analyzeRegionNotes (const juce::String& group, const juce::String& source) override;
    void analyzeTrackSpectrogram (const juce::String& group) override;
    void analyzeRegionSpectrogram (const juce::String& group, const juce::String& source) override;
    std::vector<juce::String> getRegionKeys (const juce::String& group) override;
    bool isAnalyzingNotes (const juce::String& group) override;

    // PitchModel::Listener
    void groupRemoved (const juce::String& group) override;
    void layerAdded (const juce::String&, const juce::String&, double, double) override {}
    void layerRemoved (const juce::String& group, const juce::String& source) override;

private:
    NonAraGlobalState();

    /** The files of the clips a request covers, or nothing (after the alert) when any is
        missing. */
    std::optional<juce::Array<juce::File>> findClipFiles (const juce::String& trackName, const juce::String& clipName,
                                                          const juce::String& missingMessage);

    /** Whether a note task that answers the track's current request covers this one: a
        running one as findAudioToMidiTask finds it, or, for one clip, a queued one that
        reads it. */
    bool isNoteRequestCovered (const juce::String& trackName, const juce::String& clipName);

    /** Whether a queued note task that answers the track's current request reads every clip. */
    bool isWholeTrackQueued (const juce::String& trackName);
    bool answersCurrentRequest (const AudioToMidiTask_NonAra& task);

    bool readStateBlock (juce::InputStream& in, ZernoNonAraPlaybackRenderer* renderer, juce::String& trackName);
    void startNextAudioToMidiTask();
    void startNextSpectrogramTask();
    bool collectAudioToMidiResults();
    bool collectSpectrogramResults();
    bool removeClip (const juce::String& trackName, const juce::String& clipName);
    void stateChanged();
    std::shared_ptr<AudioClip> findClip (const juce::String& trackName, const juce::String& clipName) const;
    std::int32_t getNoteColour();

    std::vector<std::unique_ptr<AudioToMidiTask_NonAra>> runningNoteTasks, pendingNoteTasks;
    std::vector<std::unique_ptr<SpectrogramTask_NonAra>> runningSpectrogramTasks, pendingSpectrogramTasks;
    LambdaTimer collectionTimer;
    std::map<juce::String, ClipList> clips;
    bool readingState = false;

    // Set by an alert until the message loop next turns.
    bool missingAudioAlerted = false;
    LambdaTimer missingAudioAlertEnd { [this] { missingAudioAlerted = false; missingAudioAlertEnd.stopTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonAraGlobalState)
};
