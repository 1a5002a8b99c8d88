#pragma once

#include "platform/ara/ARAAudioModification.h"
#include "platform/ara/ARAAudioSource.h"
#include "platform/ara/ARADocument.h"
#include "platform/ara/ARADocumentControllerSpecialisation.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "platform/ara/ARARegionSequence.h"
#include "platform/ara/AudioProcessorARAExtension.h"
#include "platform/ara/ContentReader.h"
#include "platform/ara/DocumentController.h"
#include "platform/ara/PlugInEntry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

/** The musical content a simulated host keeps for one musical context. An absent list is
    content the host does not have (its reader is not valid); an empty list is content with
    no events. */
struct SimulatedMusicalContent
{
    std::optional<std::vector<ara::ARAContentTempoEntry>> tempoEntries;
    std::optional<std::vector<ara::ARAContentBarSignature>> barSignatures;
    std::optional<std::vector<ara::ARAContentKeySignature>> keySignatures;
};

/** What a simulated host was told and asked, in order. Message thread, except the read
    counters, which worker threads bump. */
struct SimulatedAraHostRecords
{
    enum class NoticeKind { audioSource, audioModification, playbackRegion };

    struct ContentNotice
    {
        NoticeKind kind;
        const void* object;
        ara::ARAContentUpdateFlags flags;
        int round;
    };

    struct Progress
    {
        const ara::ARAAudioSource* source;
        ara::ARAAnalysisProgressState state;
        float value;
        int round;
    };

    enum class PlaybackRequestKind { setPlaybackPosition, enableCycle, setCycleRange };

    struct PlaybackRequest
    {
        PlaybackRequestKind kind;
        double first;  // position, enable (0 or 1), or cycle start
        double second; // cycle duration
    };

    int modelUpdateRounds = 0;
    std::vector<ContentNotice> contentNotices;
    std::vector<Progress> progress;
    std::vector<float> archivingProgress;
    std::vector<float> unarchivingProgress;
    std::vector<PlaybackRequest> playbackRequests;
    int audioReadersCreated = 0;
    int audioReadersDestroyed = 0;
    int contentReadersCreated = 0;
    int contentReadersDestroyed = 0;
    std::atomic<int> audioReads { 0 };
    std::atomic<int> failedAudioReads { 0 };

    /** The flags of every notice about one object, in order. */
    std::vector<ara::ARAContentUpdateFlags> noticesFor (const void* object) const;
    /** The progress states and values of one source, in order. */
    std::vector<Progress> progressFor (const ara::ARAAudioSource* source) const;
};

/** Faults the simulated host's archive injects. */
struct SimulatedArchiveFaults
{
    bool failReads = false;
    juce::int64 truncateTo = -1;     // the archive the plug-in reads is cut to this size
    bool failWrites = false;
    juce::int64 failWritesFrom = -1; // writes that reach this byte fail
};

/** An ARA host in a test: it owns one document controller made by a plug-in entry and
    drives it as a host would. Each model operation runs inside the current edit, or inside
    an edit of its own when none is open. Plug-in instances bound with bind must be destroyed
    before the host. Message thread, except where noted.

        SimulatedAraHost host { entry };
        auto* sequence = host.addRegionSequence ("Bass");
        auto* source = host.addAudioSource (audio, 48000.0);
        auto* region = host.addPlaybackRegion (host.addAudioModification (source), sequence, 0.0, 2.0);
        host.notifyModelUpdates();
*/
class SimulatedAraHost : private ara::ARAAudioAccessController,
                         private ara::ARAArchivingController,
                         private ara::ARAContentAccessController,
                         private ara::ARAModelUpdateController,
                         private ara::ARAPlaybackController
{
public:
    struct Options
    {
        bool modelUpdateController = true;
        bool playbackController = false;
    };

    explicit SimulatedAraHost (const ara::PlugInEntry& entry);
    SimulatedAraHost (const ara::PlugInEntry& entry, Options options);
    ~SimulatedAraHost() override;

    /** A factory configuration for test plug-ins (archive ID "test.archive.2", compatible
        "test.archive.1" and "test.archive.2"; notes analysable). */
    static ara::ARAFactoryConfiguration testFactoryConfiguration();

    ara::DocumentController* getDocumentController() const noexcept { return controller; }
    ara::ARADocument* getDocument() const noexcept { return controller->getDocument(); }

    template <typename Specialisation>
    Specialisation& getSpecialisation() const
    {
        auto* specialisation = ara::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<Specialisation> (controller);
        jassert (specialisation != nullptr);
        return *specialisation;
    }

    //==============================================================================
    void beginEditing();
    void endEditing();
    bool isEditing() const noexcept { return editing; }

    /** Starts from the document's properties with the name field left out. */
    void updateDocument (const std::function<void (ara::ARADocumentProperties&)>& change);

    ara::ARAMusicalContext* addMusicalContext (SimulatedMusicalContent content = {}, ara::ARAMusicalContextProperties properties = {});
    /** Replaces the host's content and tells the plug-in with the given flags. */
    void setMusicalContent (ara::ARAMusicalContext* context, SimulatedMusicalContent content,
                            ara::ARAContentUpdateFlags flags = ara::ContentUpdateFlags::everythingChanged);
    void updateMusicalContext (ara::ARAMusicalContext* context, const std::function<void (ara::ARAMusicalContextProperties&)>& change);
    void removeMusicalContext (ara::ARAMusicalContext* context);

    /** A sequence in the given properties' context, or in the document's first one. */
    ara::ARARegionSequence* addRegionSequence (ara::ARARegionSequenceProperties properties = {});
    ara::ARARegionSequence* addRegionSequence (const juce::String& name);
    /** Starts from the sequence's current values with the optional fields left out. */
    void updateRegionSequence (ara::ARARegionSequence* sequence, const std::function<void (ara::ARARegionSequenceProperties&)>& change);
    void removeRegionSequence (ara::ARARegionSequence* sequence);

    /** Sample rate, count and channels come from the audio; the persistent ID defaults to
        "source-N". */
    ara::ARAAudioSource* addAudioSource (juce::AudioBuffer<float> audio, double sampleRate, ara::ARAAudioSourceProperties properties = {});
    /** Null when the file cannot be read. */
    ara::ARAAudioSource* addAudioSourceFromFile (const juce::File& audioFile, ara::ARAAudioSourceProperties properties = {});
    void updateAudioSource (ara::ARAAudioSource* source, const std::function<void (ara::ARAAudioSourceProperties&)>& change);
    void updateAudioSourceContent (ara::ARAAudioSource* source, ara::ARAContentUpdateFlags flags);
    /** Outside an edit, as hosts do; the host's own readers follow the new state at once. */
    void enableSamplesAccess (ara::ARAAudioSource* source, bool enable);
    void deactivateForUndoHistory (ara::ARAAudioSource* source, bool deactivate);
    void removeAudioSource (ara::ARAAudioSource* source);

    /** The persistent ID defaults to "modification-N". */
    ara::ARAAudioModification* addAudioModification (ara::ARAAudioSource* source, ara::ARAAudioModificationProperties properties = {});
    ara::ARAAudioModification* cloneAudioModification (ara::ARAAudioModification* original, ara::ARAAudioModificationProperties properties = {});
    void updateAudioModification (ara::ARAAudioModification* modification,
                                  const std::function<void (ara::ARAAudioModificationProperties&)>& change);
    void removeAudioModification (ara::ARAAudioModification* modification);

    ara::ARAPlaybackRegion* addPlaybackRegion (ara::ARAAudioModification* modification, ara::ARAPlaybackRegionProperties properties);
    /** Plays the modification from its start for duration seconds, at start on the timeline. */
    ara::ARAPlaybackRegion* addPlaybackRegion (ara::ARAAudioModification* modification, ara::ARARegionSequence* sequence,
                                               double start, double duration);
    void updatePlaybackRegion (ara::ARAPlaybackRegion* region, const std::function<void (ara::ARAPlaybackRegionProperties&)>& change);
    void removePlaybackRegion (ara::ARAPlaybackRegion* region);

    //==============================================================================
    /** One model-update round. */
    void notifyModelUpdates();

    /** Asks for a playback region's content as a host does (availability first); nothing
        when the plug-in has none. */
    template <typename Record>
    std::optional<std::vector<Record>> readPlaybackRegionContent (ara::ARAPlaybackRegion* region, ara::ARAContentType type,
                                                                  const ara::ARAContentTimeRange* range = nullptr)
    {
        if (! controller->isPlaybackRegionContentAvailable (region, type))
            return std::nullopt;

        auto* reader = controller->createPlaybackRegionContentReader (region, type, range);

        if (reader == nullptr)
            return std::nullopt;

        std::vector<Record> events;

        for (juce::int32 i = 0; i < reader->getEventCount(); ++i)
            events.push_back (*static_cast<const Record*> (reader->getDataForEvent (i)));

        controller->destroyContentReader (reader);
        return events;
    }

    //==============================================================================
    /** Stores into the in-memory archive (replacing it); the host's answer. */
    bool storeArchive (const ara::ARAStoreObjectsFilter* filter = nullptr);
    /** Restores from the in-memory archive inside an edit; the plug-in's answer. */
    bool restoreArchive (const ara::ARARestoreObjectsFilter* filter = nullptr);

    juce::MemoryBlock archive;
    juce::String archiveID;
    SimulatedArchiveFaults archiveFaults;

    //==============================================================================
    /** Binds a plug-in instance in the given roles (PlugInInstanceRole flags). */
    bool bind (ara::AudioProcessorARAExtension& instance, ara::ARAPlugInInstanceRoleFlags roles = ara::PlugInInstanceRole::all);
    bool addToPlaybackRenderer (ara::AudioProcessorARAExtension& instance, ara::ARAPlaybackRegion* region);
    bool removeFromPlaybackRenderer (ara::AudioProcessorARAExtension& instance, ara::ARAPlaybackRegion* region);
    bool addToEditorRenderer (ara::AudioProcessorARAExtension& instance, ara::ARAPlaybackRegion* region);
    bool addToEditorRenderer (ara::AudioProcessorARAExtension& instance, ara::ARARegionSequence* sequence);
    void prepare (ara::AudioProcessorARAExtension& instance, double sampleRate, int blockSize, int channels, bool alwaysNonRealtime = false);
    /** Audio thread in a real host: the playback renderer, then the editor renderer. */
    bool process (ara::AudioProcessorARAExtension& instance, juce::AudioBuffer<float>& buffer,
                  const juce::AudioPlayHead::PositionInfo& position, bool realtime = true);
    void release (ara::AudioProcessorARAExtension& instance);
    void notifySelection (ara::AudioProcessorARAExtension& instance, const ara::ARAViewSelection& selection);
    void hideRegionSequences (ara::AudioProcessorARAExtension& instance, std::vector<ara::ARARegionSequence*> sequences);

    //==============================================================================
    // Audio faults; set them before reads start.

    /** Every read of the source fails. */
    void setAudioReadsFail (ara::ARAAudioSource* source, bool fail);
    /** Reads that reach this sample of the source fail. */
    void setAudioReadsFailFrom (ara::ARAAudioSource* source, juce::int64 samplePosition);
    /** The host cannot make readers for the source. */
    void setAudioReaderCreationFails (ara::ARAAudioSource* source, bool fail);
    /** Runs inside every read of the source, on the reading thread, before the read checks
        that access is still enabled (so a test can switch access off mid-read). */
    void setDuringAudioRead (ara::ARAAudioSource* source, std::function<void()> hook);

    SimulatedAraHostRecords records;

private:
    struct HostAudioSource;
    struct HostMusicalContext;
    struct HostAudioReader;
    struct HostContentReader;

    template <typename Operation>
    auto edit (Operation&& operation);

    HostAudioSource& hostSource (const ara::ARAAudioSource* source) const;
    HostMusicalContext& hostContext (const ara::ARAMusicalContext* context) const;
    ara::ARAHostRef nextHostRef();
    template <typename Object>
    Object* remember (ara::ARAHostRef hostRef, Object* object);

    // Audio access
    ara::ARAHostRef createAudioReaderForSource (ara::ARAHostRef audioSource, bool use64BitSamples) override;
    bool readAudioSamples (ara::ARAHostRef reader, juce::int64 samplePosition, juce::int64 samplesPerChannel, void* const* buffers) override;
    void destroyAudioReader (ara::ARAHostRef reader) override;

    // Archiving
    juce::int64 getArchiveSize (ara::ARAHostRef archiveReader) override;
    bool readBytesFromArchive (ara::ARAHostRef archiveReader, juce::int64 position, juce::int64 length, void* buffer) override;
    bool writeBytesToArchive (ara::ARAHostRef archiveWriter, juce::int64 position, juce::int64 length, const void* buffer) override;
    void notifyDocumentArchivingProgress (float value) override;
    void notifyDocumentUnarchivingProgress (float value) override;
    juce::String getDocumentArchiveID (ara::ARAHostRef archiveReader) override;

    // Content access
    bool isMusicalContextContentAvailable (ara::ARAHostRef musicalContext, ara::ARAContentType type) override;
    ara::ARAContentGrade getMusicalContextContentGrade (ara::ARAHostRef musicalContext, ara::ARAContentType type) override;
    ara::ARAHostRef createMusicalContextContentReader (ara::ARAHostRef musicalContext, ara::ARAContentType type,
                                                      const ara::ARAContentTimeRange* range) override;
    juce::int32 getContentReaderEventCount (ara::ARAHostRef reader) override;
    const void* getContentReaderDataForEvent (ara::ARAHostRef reader, juce::int32 eventIndex) override;
    void destroyContentReader (ara::ARAHostRef reader) override;

    // Model updates
    void notifyAudioSourceAnalysisProgress (ara::ARAHostRef audioSource, ara::ARAAnalysisProgressState state, float value) override;
    void notifyAudioSourceContentChanged (ara::ARAHostRef audioSource, const ara::ARAContentTimeRange*, ara::ARAContentUpdateFlags flags) override;
    void notifyAudioModificationContentChanged (ara::ARAHostRef modification, const ara::ARAContentTimeRange*, ara::ARAContentUpdateFlags flags) override;
    void notifyPlaybackRegionContentChanged (ara::ARAHostRef region, const ara::ARAContentTimeRange*, ara::ARAContentUpdateFlags flags) override;

    // Playback
    void requestSetPlaybackPosition (double timePosition) override;
    void requestEnableCycle (bool enable) override;
    void requestSetCycleRange (double startTime, double duration) override;

    const ara::PlugInEntry& plugInEntry;
    ara::ARADocumentControllerHostInstance hostInstance;
    ara::DocumentController* controller = nullptr;
    bool editing = false;
    int nextObjectNumber = 1;
    int nextSourceNumber = 1;
    int nextModificationNumber = 1;

    std::list<HostAudioSource> audioSources;
    std::list<HostMusicalContext> musicalContexts;
    std::list<HostAudioReader> audioReaders;
    std::list<HostContentReader> contentReaders;
    std::list<int> objectRefs;                      // stable addresses: host references of other objects
    std::map<ara::ARAHostRef, const void*> objects; // host reference -> the plug-in's object

    JUCE_DECLARE_NON_COPYABLE (SimulatedAraHost)
};
