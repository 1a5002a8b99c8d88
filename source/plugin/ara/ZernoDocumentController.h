#pragma once

#include "analysis/pitchmodel/PitchModelDocControllerCallbacks.h"
#include "analysis/tasks/AudioToMidiTask.h"
#include "analysis/tasks/SpectrogramTask.h"
#include "platform/ara/ARADocumentControllerSpecialisation.h"
#include "plugin/ara/ProcessingLockInterface.h"
#include "plugin/ara/RegionKeyRegistry.h"
#include "plugin/globalstate/GlobalState.h"
#include "plugin/globalstate/LambdaTimer.h"

#include <atomic>
#include <memory>
#include <vector>

/** The plug-in's ARA document controller: one per host document. It is the framework's
    specialisation, which hears every change of the host's document model, and the
    document's GlobalState.

    It keeps the PitchModel in step with the document (a pitch group per region sequence,
    a layer per playback region under its RegionKey), runs the note and spectrogram
    analyses the model asks for in the background, hands the detected notes to the host as
    note content, stores everything in the host's archive, and makes the renderers.

    Everything runs on the message thread except getProcessingLock, which the renderers
    call on the audio thread.
*/
class ZernoDocumentController : public ara::ARADocumentControllerSpecialisation,
                                public GlobalState,
                                public PitchModelDocControllerCallbacks,
                                public ProcessingLockInterface
{
public:
    ZernoDocumentController (const ara::PlugInEntry* entry, const ara::ARADocumentControllerHostInstance* instance);
    ~ZernoDocumentController() override;

    //==============================================================================
    // Lookups for the views, the renderers and the archive

    /** The region's RegionKey; empty when it has none. */
    juce::String getRegionKey (const ara::ARAPlaybackRegion* region) const;

    /** Track name + "|" + RegionKey: the region's layer key; empty without a sequence. */
    std::string getRegionGroupKey (const ara::ARAPlaybackRegion* region) const;

    /** The region's stored analysis record, or null. */
    std::shared_ptr<AAudioToPitch::OutputResults> getRegionResults (const ara::ARAPlaybackRegion* region) const;

    /** The first region sequence (document order) of that track name, or null. */
    ara::ARARegionSequence* findRegionSequence (const juce::String& trackName) const;

    /** The first region of the sequence with that key (no key counts as ""), or null. */
    ara::ARAPlaybackRegion* findPlaybackRegion (const ara::ARARegionSequence* sequence, const juce::String& key) const;

    /** The track name of the first sequence no open editor edits; empty when none. */
    juce::String getUnusedTrackName() const;

    /** Tells the host that the notes of one region (layer key "track|region key") changed. */
    void notifyGroupNotesChanged (const juce::String& layerKey);

    /** Makes the sequence of that track the one the on-screen keyboard plays for. */
    void selectKeyboardRegionSequence (const juce::String& trackName);

    /** The keyboard's region sequence, read by the editor renderers on the audio thread. */
    const std::atomic<ara::ARARegionSequence*>& getKeyboardRegionSequence() const noexcept { return keyboardSequence; }

    void updateRegionColour (const ara::ARAPlaybackRegion* region, juce::uint32 argb);
    void updateRegionPlaybackRange (const ara::ARAPlaybackRegion* region, double oldStart, double newStart, double newEnd);
    void updateRegionSourceRange (const ara::ARAPlaybackRegion* region, double oldStart, double newStart, double newEnd);

    /** A colour too dark to draw on (luma below 40) becomes the default track colour. */
    juce::uint32 replaceDarkColour (juce::uint32 argb) const;
    juce::uint32 getDefaultTrackColour() const;

    /** The sequence's name without "|", "no name" when it has none. */
    static juce::String getTrackName (const ara::ARARegionSequence* sequence);

    //==============================================================================
    // Analysis orchestration

    void queueAudioToMidiTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region);
    void queueSpectrogramTask (ara::ARARegionSequence* sequence, ara::ARAPlaybackRegion* region);
    void startNextAudioToMidiTask();
    void startNextSpectrogramTask();
    void collectAudioToMidiResults();
    void collectSpectrogramResults();
    bool cancelAudioToMidiTasksForAudioSource (const ara::ARAAudioSource* source);
    bool cancelSpectrogramTasksForAudioSource (const ara::ARAAudioSource* source);
    void reanalyseAudioSource (ara::ARAAudioSource* source);
    std::vector<ara::ARAPlaybackRegion*> getSequenceRegionsForSource (const ara::ARARegionSequence* sequence,
                                                                      const ara::ARAAudioSource* source) const;
    void storeRegionNoteLayer (const juce::String& regionKey, const juce::String& trackName,
                               std::shared_ptr<AAudioToPitch::OutputResults> record);

    bool hasQueuedOrRunningTasks() const noexcept;
    bool isCollectionTimerRunning() const noexcept { return collectionTimer.isTimerRunning(); }

    //==============================================================================
    // Archive

    /** True when every field was written. */
    bool writeDocumentArchive (juce::OutputStream& output, const ara::ARAStoreObjectsFilter* filter);
    /** False, keeping what was read, when the archive is unreadable, damaged or cut short. */
    bool readDocumentArchive (juce::InputStream& input, const ara::ARARestoreObjectsFilter* filter);

    //==============================================================================
    TryReadWriteLock::ScopedTryRead getProcessingLock() override { return TryReadWriteLock::ScopedTryRead (processingLock); }

    // PitchModelDocControllerCallbacks
    void analyzeTrackNotes (const juce::String& track) override;
    void analyzeRegionNotes (const juce::String& track, const juce::String& key) override;
    void analyzeTrackSpectrogram (const juce::String& track) override;
    void analyzeRegionSpectrogram (const juce::String& track, const juce::String& key) override;
    std::vector<juce::String> getRegionKeys (const juce::String& track) override;
    bool isAnalyzingNotes (const juce::String& track) override;

protected:
    // Document model
    void willBeginEditing (ara::ARADocument*) override;
    void didEndEditing (ara::ARADocument*) override;
    void willNotifyModelUpdates (ara::ARADocument*) override;
    void didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void willUpdateRegionSequenceProperties (ara::ARARegionSequence*, const ara::ARARegionSequenceProperties*) override;
    void didAddPlaybackRegionToRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion*) override;
    void willRemovePlaybackRegionFromRegionSequence (ara::ARARegionSequence*, ara::ARAPlaybackRegion*) override;
    void willUpdatePlaybackRegionProperties (ara::ARAPlaybackRegion*, const ara::ARAPlaybackRegionProperties*) override;
    void willUpdateAudioSourceProperties (ara::ARAAudioSource*, const ara::ARAAudioSourceProperties*) override;
    void doUpdateAudioSourceContent (ara::ARAAudioSource*, ara::ARAContentUpdateScopes) override;
    void willEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool enable) override;
    void didEnableAudioSourceSamplesAccess (ara::ARAAudioSource*, bool enable) override;
    void didDeactivateAudioSourceForUndoHistory (ara::ARAAudioSource*, bool deactivate) override;
    void willDestroyAudioSource (ara::ARAAudioSource*) override;

    // Objects
    std::unique_ptr<ara::ARAAudioSource> doCreateAudioSource (ara::ARADocument*, ara::ARAHostRef) override;
    std::unique_ptr<ara::ARAAudioModification> doCreateAudioModification (ara::ARAAudioSource*, ara::ARAHostRef,
                                                                          const ara::ARAAudioModification*) override;
    std::unique_ptr<ara::ARAPlaybackRenderer> doCreatePlaybackRenderer() override;
    std::unique_ptr<ara::ARAEditorRenderer> doCreateEditorRenderer() override;
    std::unique_ptr<ara::ARAEditorView> doCreateEditorView() override;

    // Content
    bool doIsAudioSourceContentAvailable (const ara::ARAAudioSource*, ara::ARAContentType) override { return false; }
    ara::ARAContentGrade doGetAudioSourceContentGrade (const ara::ARAAudioSource*, ara::ARAContentType) override;
    bool doIsPlaybackRegionContentAvailable (const ara::ARAPlaybackRegion*, ara::ARAContentType) override;
    ara::ARAContentGrade doGetPlaybackRegionContentGrade (const ara::ARAPlaybackRegion*, ara::ARAContentType) override;
    std::unique_ptr<ara::ContentReader> doCreatePlaybackRegionContentReader (ara::ARAPlaybackRegion*, ara::ARAContentType,
                                                                             const ara::ARAContentTimeRange*) override;
    bool doIsAudioSourceContentAnalysisIncomplete (const ara::ARAAudioSource*, ara::ARAContentType) override;
    void doRequestAudioSourceContentAnalysis (ara::ARAAudioSource*, const std::vector<ara::ARAContentType>&) override;

    // Archive
    bool doStoreObjectsToStream (ara::ARAOutputStream&, const ara::ARAStoreObjectsFilter*) override;
    bool doRestoreObjectsFromStream (ara::ARAInputStream&, const ara::ARARestoreObjectsFilter*) override;

private:
    using NoteTasks = std::vector<std::unique_ptr<AudioToMidiTask>>;
    using SpectrogramTasks = std::vector<std::unique_ptr<SpectrogramTask>>;

    bool isHostEditing() const noexcept;
    bool isEditorOpen() const noexcept { return ! getOpenEditors().empty(); }
    bool hasPitchGroup (const juce::String& trackName);
    juce::uint32 getRegionColour (const ara::ARAPlaybackRegion* region) const;
    void addTrackGroup (ara::ARARegionSequence* sequence);
    int countSequencesWithTrackName (const juce::String& trackName) const;
    void collectionTick();
    /** Starts the first queued task when fewer than maxRunning run and the host allows
        reading its sources; a task whose readers cannot be made is dropped. Message thread.
    */
    template <typename Task, typename SourcesOf>
    void startNextTask (std::vector<std::unique_ptr<Task>>& pending, std::vector<std::unique_ptr<Task>>& running,
                        size_t maxRunning, const juce::String& taskName, SourcesOf sourcesOf);
    void finishNoteTask (AudioToMidiTask& task);

    /** Whether the task still answers its track's request (PitchModel::isCurrentNoteRequest). */
    bool answersCurrentRequest (const AudioToMidiTask& task);
    void dropQueuedNoteTasks (const ara::ARARegionSequence* sequence);
    void finishSpectrogramTask (SpectrogramTask& task);
    std::shared_ptr<AAudioToPitch::OutputResults> makeRegionRecord (const AAudioToPitch::OutputResults& result,
                                                                    const ara::ARAPlaybackRegion* region) const;
    bool allowsSampleAccess (const ara::ARAAudioSource* source) const;
    bool queueAnalysesOfStoredLayers (ara::ARAAudioSource* source);

    TryReadWriteLock processingLock;
    RegionKeyRegistry regionKeys;
    NoteTasks runningNoteTasks;
    NoteTasks pendingNoteTasks;
    SpectrogramTasks runningSpectrogramTasks;
    SpectrogramTasks pendingSpectrogramTasks;
    LambdaTimer collectionTimer;
    std::atomic<ara::ARARegionSequence*> keyboardSequence { nullptr };
    /** The source whose sample access is about to be switched off (its tasks may not start). */
    const ara::ARAAudioSource* sourceLosingAccess = nullptr;
    /** Whether the write side was taken for a sample-access switch outside an edit. */
    bool holdsAccessSwitchLock = false;
    /** Posted colour changes hold this weakly and do nothing once the controller is gone. */
    std::shared_ptr<ZernoDocumentController*> self = std::make_shared<ZernoDocumentController*> (this);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoDocumentController)
};
