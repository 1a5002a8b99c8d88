/*
 * A scripted ARA host for testing a document controller. It implements the host-side controllers
 * itself and creates the plug-in's document controller. It offers one method per host action, each
 * wrapped in an edit unless one is already open. Records for audio sources and musical contexts
 * double as the host refs the plug-in passes back, so callbacks cast a ref straight to its record.
 * Other objects get numbered refs plus a ref-to-object map used by notifications. What the plug-in
 * reports lands in records, and fault switches let tests make audio reads, reader creation and
 * archive access fail.
 */
#include "support/ara/SimulatedAraHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace ara;

// Host state for one audio source; its address is the source's host ref, so it must not move while
// the source exists. The atomic fields can be flipped by a test while a read runs on another
// thread.
struct SimulatedAraHost::HostAudioSource
{
    juce::AudioBuffer<float> audio;
    std::atomic<bool> accessEnabled { false };
    std::atomic<bool> readsFail { false };
    std::atomic<juce::int64> failReadsFrom { -1 };
    bool readerCreationFails = false;
    // Runs at the start of every read of this source, before any failure check.
    std::function<void()> duringRead;
};

// Its address is the musical context's host ref; content is what content readers serve.
struct SimulatedAraHost::HostMusicalContext
{
    SimulatedMusicalContent content;
};

// One per reader the plug-in creates; its address is the reader ref, and it keeps the sample width
// asked for at creation.
struct SimulatedAraHost::HostAudioReader
{
    HostAudioSource* source;
    bool use64BitSamples;
};

struct SimulatedAraHost::HostContentReader
{
    ARAContentType type;
    SimulatedMusicalContent content; // a copy: the reader keeps what it read
    // Counted once at creation, so the event count query needs no lookup.
    juce::int32 eventCount;
};

//==============================================================================
template <typename Operation>
auto SimulatedAraHost::edit (Operation&& operation)
{
    // Inside an edit that is already open, whether opened by a test or by an outer call, the
    // operation joins that edit; only the outermost call begins and ends one.
    const auto ownEdit = ! editing;

    if (ownEdit)
        beginEditing();

    // The guard's destructor ends the edit after the operation's result has been computed, and
    // also if the operation throws, so the editing flag is not left set.
    struct EndEdit
    {
        SimulatedAraHost& host;
        bool active;
        ~EndEdit() { if (active) host.endEditing(); }
    } endEdit { *this, ownEdit };

    return operation();
}

//==============================================================================
std::vector<ARAContentUpdateFlags> SimulatedAraHostRecords::noticesFor (const void* object) const
{
    std::vector<ARAContentUpdateFlags> result;

    // Only the flags of matching notices are returned, in arrival order; an object with no notices
    // gives an empty list.
    for (const auto& notice : contentNotices)
        if (notice.object == object)
            result.push_back (notice.flags);

    return result;
}

std::vector<SimulatedAraHostRecords::Progress> SimulatedAraHostRecords::progressFor (const ARAAudioSource* source) const
{
    std::vector<Progress> result;

    // Whole entries are returned, including the model update round each was recorded in.
    for (const auto& entry : progress)
        if (entry.source == source)
            result.push_back (entry);

    return result;
}

//==============================================================================
SimulatedAraHost::SimulatedAraHost (const PlugInEntry& entry)
    : SimulatedAraHost (entry, Options {})
{
}

SimulatedAraHost::SimulatedAraHost (const PlugInEntry& entry, Options options)
    : plugInEntry (entry)
{
    // Audio access, archiving and content access are always offered. Model update and playback
    // controllers are offered only when the options ask and are null otherwise, so tests can run
    // the plug-in against hosts lacking them.
    hostInstance.audioAccessController = this;
    hostInstance.archivingController = this;
    hostInstance.contentAccessController = this;
    hostInstance.modelUpdateController = options.modelUpdateController ? this : nullptr;
    hostInstance.playbackController = options.playbackController ? this : nullptr;
    // The host instance is filled in first, because the controller is created against it.
    controller = plugInEntry.createDocumentController (&hostInstance, { juce::String ("Simulated document") });
    jassert (controller != nullptr);
}

SimulatedAraHost::~SimulatedAraHost()
{
    // An edit left open by a test is closed first, so the teardown below opens its own edit.
    if (editing)
        endEditing();

    // As a host closing a document: every object goes inside one edit, then the controller.
    edit ([this]
    {
        auto* document = getDocument();

        // Each list is copied before the loop, because destroying an object removes it from the
        // document's list being walked.
        for (auto* source : std::vector<ARAAudioSource*> (document->getAudioSources()))
            controller->destroyAudioSource (source);

        for (auto* sequence : std::vector<ARARegionSequence*> (document->getRegionSequences()))
            controller->destroyRegionSequence (sequence);

        for (auto* context : std::vector<ARAMusicalContext*> (document->getMusicalContexts()))
            controller->destroyMusicalContext (context);
    });

    // The controller is destroyed after the edit has ended, outside any edit.
    plugInEntry.destroyDocumentController (controller);
}

ARAFactoryConfiguration SimulatedAraHost::testFactoryConfiguration()
{
    ARAFactoryConfiguration configuration;
    configuration.factoryID = "test.factory";
    configuration.plugInName = "Test";
    configuration.manufacturerName = "Test";
    configuration.version = "1.0.0";
    // The current archive ID is listed as compatible alongside an older one, so tests can restore
    // archives tagged either way.
    configuration.documentArchiveID = "test.archive.2";
    configuration.compatibleDocumentArchiveIDs = { "test.archive.1", "test.archive.2" };
    configuration.analyzeableContentTypes = { ARAContentType::notes };
    return configuration;
}

//==============================================================================
void SimulatedAraHost::beginEditing()
{
    jassert (! editing);
    // The flag is set before the controller call, so a hook that calls edit() joins this edit
    // instead of beginning another.
    editing = true;
    controller->beginEditing();
}

void SimulatedAraHost::endEditing()
{
    jassert (editing);
    // The flag is cleared before the controller call, so work done while ending counts as outside
    // the edit for process().
    editing = false;
    controller->endEditing();
}

ARAHostRef SimulatedAraHost::nextHostRef()
{
    // Each ref is the address of a fresh counter value kept in objectRefs. Refs are therefore
    // unique, and they stay valid only while that storage keeps its elements in place.
    return &objectRefs.emplace_back (nextObjectNumber++);
}

template <typename Object>
Object* SimulatedAraHost::remember (ARAHostRef hostRef, Object* object)
{
    // This map lets notifications turn a host ref back into the plug-in object; storing again
    // under a ref keeps only the newest object.
    objects[hostRef] = object;
    return object;
}

SimulatedAraHost::HostAudioSource& SimulatedAraHost::hostSource (const ARAAudioSource* source) const
{
    // Valid only for sources created by addAudioSource, whose host ref is their HostAudioSource
    // record.
    return *static_cast<HostAudioSource*> (const_cast<void*> (source->getHostRef()));
}

SimulatedAraHost::HostMusicalContext& SimulatedAraHost::hostContext (const ARAMusicalContext* context) const
{
    return *static_cast<HostMusicalContext*> (const_cast<void*> (context->getHostRef()));
}

//==============================================================================
void SimulatedAraHost::updateDocument (const std::function<void (ARADocumentProperties&)>& change)
{
    // Starts from default properties rather than the document's current ones, so any field that
    // change leaves alone is sent as its default.
    ARADocumentProperties properties;
    change (properties);
    edit ([&] { controller->updateDocumentProperties (properties); });
}

ARAMusicalContext* SimulatedAraHost::addMusicalContext (SimulatedMusicalContent content, ARAMusicalContextProperties properties)
{
    // The record exists before the context is created, so content reads made during creation find
    // it.
    auto& record = musicalContexts.emplace_back();
    record.content = std::move (content);
    return edit ([&] { return remember (&record, controller->createMusicalContext (&record, properties)); });
}

void SimulatedAraHost::setMusicalContent (ARAMusicalContext* context, SimulatedMusicalContent content, ARAContentUpdateFlags flags)
{
    // The new content is stored before the plug-in is told, so reads during the update already see
    // it.
    hostContext (context).content = std::move (content);
    edit ([&] { controller->updateMusicalContextContent (context, nullptr, flags); });
}

void SimulatedAraHost::updateMusicalContext (ARAMusicalContext* context, const std::function<void (ARAMusicalContextProperties&)>& change)
{
    ARAMusicalContextProperties properties;
    // Only the order index is carried over; other fields stay at their defaults unless change sets
    // them.
    properties.orderIndex = context->getOrderIndex();
    change (properties);
    edit ([&] { controller->updateMusicalContextProperties (context, properties); });
}

void SimulatedAraHost::removeMusicalContext (ARAMusicalContext* context)
{
    // The record is found while the context still exists, and it is erased only after the plug-in
    // has destroyed the context, so reads during destruction still find content.
    auto* record = &hostContext (context);
    edit ([&] { controller->destroyMusicalContext (context); });
    musicalContexts.remove_if ([record] (const auto& r) { return &r == record; });
}

//==============================================================================
ARARegionSequence* SimulatedAraHost::addRegionSequence (ARARegionSequenceProperties properties)
{
    // A sequence given no context joins the document's first one; with no contexts, it stays
    // without one.
    if (properties.musicalContext == nullptr && ! getDocument()->getMusicalContexts().empty())
        properties.musicalContext = getDocument()->getMusicalContexts().front();

    // Sequences have no host record, so they get a numbered ref.
    const auto hostRef = nextHostRef();
    return edit ([&] { return remember (hostRef, controller->createRegionSequence (hostRef, properties)); });
}

ARARegionSequence* SimulatedAraHost::addRegionSequence (const juce::String& name)
{
    ARARegionSequenceProperties properties;
    properties.name = std::optional<juce::String> (name);
    // The new sequence is appended after the existing ones: with two present, it gets index 2.
    properties.orderIndex = (juce::int32) getDocument()->getRegionSequences().size();
    return addRegionSequence (properties);
}

void SimulatedAraHost::updateRegionSequence (ARARegionSequence* sequence, const std::function<void (ARARegionSequenceProperties&)>& change)
{
    ARARegionSequenceProperties properties;
    // Order index and context are kept, so a change to only the name does not move the sequence;
    // the name itself starts unset.
    properties.orderIndex = sequence->getOrderIndex();
    properties.musicalContext = sequence->getMusicalContext();
    change (properties);
    edit ([&] { controller->updateRegionSequenceProperties (sequence, properties); });
}

void SimulatedAraHost::removeRegionSequence (ARARegionSequence* sequence)
{
    edit ([&] { controller->destroyRegionSequence (sequence); });
}

//==============================================================================
ARAAudioSource* SimulatedAraHost::addAudioSource (juce::AudioBuffer<float> audio, double sampleRate, ARAAudioSourceProperties properties)
{
    auto& record = audioSources.emplace_back();
    record.audio = std::move (audio);
    // Rate, count and channel count always come from the arguments, overriding properties: a
    // 2-channel buffer of 48000 samples gives channelCount 2 and sampleCount 48000.
    properties.sampleRate = sampleRate;
    properties.sampleCount = record.audio.getNumSamples();
    properties.channelCount = record.audio.getNumChannels();

    // An ID is generated only when the caller gives none, numbered from nextSourceNumber in
    // creation order.
    if (properties.persistentID.isEmpty())
        properties.persistentID = "source-" + juce::String (nextSourceNumber++);

    return edit ([&] { return remember (&record, controller->createAudioSource (&record, properties)); });
}

ARAAudioSource* SimulatedAraHost::addAudioSourceFromFile (const juce::File& audioFile, ARAAudioSourceProperties properties)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (audioFile));

    // Files that no registered format opens, or that are longer than an int sample count, give
    // nullptr, because AudioBuffer sizes are ints.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return nullptr;

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);

    // The whole file is read into memory; if the read fails, the result is nullptr and no source
    // is added.
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return nullptr;

    // The name defaults to the file name only when properties has none.
    if (! properties.name.has_value())
        properties.name = std::optional<juce::String> (audioFile.getFileName());

    return addAudioSource (std::move (audio), reader->sampleRate, std::move (properties));
}

void SimulatedAraHost::updateAudioSource (ARAAudioSource* source, const std::function<void (ARAAudioSourceProperties&)>& change)
{
    ARAAudioSourceProperties properties;
    // Fields the plug-in already holds are copied, so change can alter one without resetting the
    // rest; the name is not carried over.
    properties.persistentID = source->getPersistentID();
    properties.sampleCount = source->getSampleCount();
    properties.sampleRate = source->getSampleRate();
    properties.channelCount = source->getChannelCount();
    properties.merits64BitSamples = source->merits64BitSamples();
    change (properties);
    edit ([&] { controller->updateAudioSourceProperties (source, properties); });
}

void SimulatedAraHost::updateAudioSourceContent (ARAAudioSource* source, ARAContentUpdateFlags flags)
{
    edit ([&] { controller->updateAudioSourceContent (source, nullptr, flags); });
}

void SimulatedAraHost::enableSamplesAccess (ARAAudioSource* source, bool enable)
{
    // This call is not wrapped in an edit. The host flag changes before the plug-in is told, so
    // during the call, reads already fail when disabling and already succeed when enabling.
    hostSource (source).accessEnabled = enable;
    controller->enableAudioSourceSamplesAccess (source, enable);
}

void SimulatedAraHost::deactivateForUndoHistory (ARAAudioSource* source, bool deactivate)
{
    edit ([&] { controller->deactivateAudioSourceForUndoHistory (source, deactivate); });
}

void SimulatedAraHost::removeAudioSource (ARAAudioSource* source)
{
    auto* record = &hostSource (source);
    // Reads are switched off before destruction, so reads during teardown fail; the record is
    // erased only after the controller is done with it.
    record->accessEnabled = false;
    edit ([&] { controller->destroyAudioSource (source); });
    audioSources.remove_if ([record] (const auto& r) { return &r == record; });
}

//==============================================================================
ARAAudioModification* SimulatedAraHost::addAudioModification (ARAAudioSource* source, ARAAudioModificationProperties properties)
{
    // Created and cloned modifications share one counter, so their generated IDs do not repeat
    // between the two.
    if (properties.persistentID.isEmpty())
        properties.persistentID = "modification-" + juce::String (nextModificationNumber++);

    const auto hostRef = nextHostRef();
    return edit ([&] { return remember (hostRef, controller->createAudioModification (source, hostRef, properties)); });
}

ARAAudioModification* SimulatedAraHost::cloneAudioModification (ARAAudioModification* original, ARAAudioModificationProperties properties)
{
    if (properties.persistentID.isEmpty())
        properties.persistentID = "modification-" + juce::String (nextModificationNumber++);

    const auto hostRef = nextHostRef();
    return edit ([&] { return remember (hostRef, controller->cloneAudioModification (original, hostRef, properties)); });
}

void SimulatedAraHost::updateAudioModification (ARAAudioModification* modification,
                                                const std::function<void (ARAAudioModificationProperties&)>& change)
{
    ARAAudioModificationProperties properties;
    properties.persistentID = modification->getPersistentID();
    change (properties);
    edit ([&] { controller->updateAudioModificationProperties (modification, properties); });
}

void SimulatedAraHost::removeAudioModification (ARAAudioModification* modification)
{
    edit ([&] { controller->destroyAudioModification (modification); });
}

//==============================================================================
ARAPlaybackRegion* SimulatedAraHost::addPlaybackRegion (ARAAudioModification* modification, ARAPlaybackRegionProperties properties)
{
    const auto hostRef = nextHostRef();
    return edit ([&] { return remember (hostRef, controller->createPlaybackRegion (modification, hostRef, properties)); });
}

ARAPlaybackRegion* SimulatedAraHost::addPlaybackRegion (ARAAudioModification* modification, ARARegionSequence* sequence,
                                                        double start, double duration)
{
    // Maps one to one: the modification duration equals the playback duration, and the
    // modification start keeps its default.
    ARAPlaybackRegionProperties properties;
    properties.startInPlaybackTime = start;
    properties.durationInPlaybackTime = duration;
    properties.durationInModificationTime = duration;
    properties.regionSequence = sequence;
    return addPlaybackRegion (modification, properties);
}

void SimulatedAraHost::updatePlaybackRegion (ARAPlaybackRegion* region, const std::function<void (ARAPlaybackRegionProperties&)>& change)
{
    ARAPlaybackRegionProperties properties;
    // All timing fields and the sequence are copied from the region, so change need touch only
    // what it alters.
    properties.transformationFlags = region->getTransformationFlags();
    properties.startInModificationTime = region->getStartInAudioModificationTime();
    properties.durationInModificationTime = region->getDurationInAudioModificationTime();
    properties.startInPlaybackTime = region->getStartInPlaybackTime();
    properties.durationInPlaybackTime = region->getDurationInPlaybackTime();
    properties.regionSequence = region->getRegionSequence();
    change (properties);
    edit ([&] { controller->updatePlaybackRegionProperties (region, properties); });
}

void SimulatedAraHost::removePlaybackRegion (ARAPlaybackRegion* region)
{
    edit ([&] { controller->destroyPlaybackRegion (region); });
}

//==============================================================================
void SimulatedAraHost::notifyModelUpdates()
{
    // The round counter rises before the plug-in sends anything, so entries sent during this call
    // carry the new number and entries with the old number came earlier.
    ++records.modelUpdateRounds;
    controller->notifyModelUpdates();
}

//==============================================================================
bool SimulatedAraHost::storeArchive (const ARAStoreObjectsFilter* filter)
{
    // Clearing first means a failed or partial store leaves only what this call wrote.
    archive.reset();
    // The archive is tagged with the factory's current ID, which getDocumentArchiveID later
    // reports.
    archiveID = plugInEntry.getFactoryConfiguration().documentArchiveID;
    return controller->storeObjectsToArchive (&archive, filter);
}

bool SimulatedAraHost::restoreArchive (const ARARestoreObjectsFilter* filter)
{
    // Restoring changes the document, so unlike storing it runs in an edit.
    return edit ([&] { return controller->restoreObjectsFromArchive (&archive, filter); });
}

juce::int64 SimulatedAraHost::getArchiveSize (ARAHostRef)
{
    const auto size = (juce::int64) archive.getSize();
    // A truncation limit makes the archive look shorter: with 500 bytes stored and truncateTo 100,
    // the size reported is 100.
    return archiveFaults.truncateTo >= 0 ? juce::jmin (size, archiveFaults.truncateTo) : size;
}

bool SimulatedAraHost::readBytesFromArchive (ARAHostRef archiveReader, juce::int64 position, juce::int64 length, void* buffer)
{
    // Bounds are checked against the reported size, so truncation also makes reads past the limit
    // fail.
    if (archiveFaults.failReads || position < 0 || length < 0 || position + length > getArchiveSize (archiveReader))
        return false;

    std::memcpy (buffer, static_cast<const char*> (archive.getData()) + position, (size_t) length);
    return true;
}

bool SimulatedAraHost::writeBytesToArchive (ARAHostRef, juce::int64 position, juce::int64 length, const void* buffer)
{
    // Any write reaching past failWritesFrom fails: with a limit of 64, 8 bytes at position 60 end
    // at 68 and fail, while 4 bytes at 60 succeed.
    if (archiveFaults.failWrites || position < 0 || length < 0
        || (archiveFaults.failWritesFrom >= 0 && position + length > archiveFaults.failWritesFrom))
        return false;

    // The archive grows to fit, and the zero-fill flag leaves any gap before position as zero
    // bytes.
    if ((juce::int64) archive.getSize() < position + length)
        archive.setSize ((size_t) (position + length), true);

    archive.copyFrom (buffer, (size_t) position, (size_t) length);
    return true;
}

void SimulatedAraHost::notifyDocumentArchivingProgress (float value)
{
    records.archivingProgress.push_back (value);
}

void SimulatedAraHost::notifyDocumentUnarchivingProgress (float value)
{
    records.unarchivingProgress.push_back (value);
}

juce::String SimulatedAraHost::getDocumentArchiveID (ARAHostRef)
{
    // Reports the ID set by the last store, whatever archive is being read.
    return archiveID;
}

//==============================================================================
bool SimulatedAraHost::bind (AudioProcessorARAExtension& instance, ARAPlugInInstanceRoleFlags roles)
{
    return instance.bindToARA (controller, roles);
}

bool SimulatedAraHost::addToPlaybackRenderer (AudioProcessorARAExtension& instance, ARAPlaybackRegion* region)
{
    auto* renderer = instance.getPlaybackRenderer();
    // An instance without a playback renderer gets false, and no call is made.
    return renderer != nullptr && renderer->addPlaybackRegion (region);
}

bool SimulatedAraHost::removeFromPlaybackRenderer (AudioProcessorARAExtension& instance, ARAPlaybackRegion* region)
{
    auto* renderer = instance.getPlaybackRenderer();
    return renderer != nullptr && renderer->removePlaybackRegion (region);
}

bool SimulatedAraHost::addToEditorRenderer (AudioProcessorARAExtension& instance, ARAPlaybackRegion* region)
{
    auto* renderer = instance.getEditorRenderer();
    return renderer != nullptr && renderer->addPlaybackRegion (region);
}

bool SimulatedAraHost::addToEditorRenderer (AudioProcessorARAExtension& instance, ARARegionSequence* sequence)
{
    auto* renderer = instance.getEditorRenderer();
    return renderer != nullptr && renderer->addRegionSequence (sequence);
}

void SimulatedAraHost::prepare (AudioProcessorARAExtension& instance, double sampleRate, int blockSize, int channels, bool alwaysNonRealtime)
{
    // Only single precision is prepared, matching the float buffers that process takes.
    instance.prepareToPlayForARA (sampleRate, blockSize, channels, juce::AudioProcessor::singlePrecision,
                                  alwaysNonRealtime ? ARARenderer::AlwaysNonRealtime::yes : ARARenderer::AlwaysNonRealtime::no);
}

bool SimulatedAraHost::process (AudioProcessorARAExtension& instance, juce::AudioBuffer<float>& buffer,
                                const juce::AudioPlayHead::PositionInfo& position, bool realtime)
{
    jassert (! editing); // hosts never render while they edit the document
    return instance.processBlockForARA (buffer, realtime ? juce::AudioProcessor::Realtime::yes : juce::AudioProcessor::Realtime::no, position);
}

void SimulatedAraHost::release (AudioProcessorARAExtension& instance)
{
    instance.releaseResourcesForARA();
}

void SimulatedAraHost::notifySelection (AudioProcessorARAExtension& instance, const ARAViewSelection& selection)
{
    // Without an editor view, nothing is sent and nothing is reported back.
    if (auto* view = instance.getEditorView())
        view->notifySelection (selection);
}

void SimulatedAraHost::hideRegionSequences (AudioProcessorARAExtension& instance, std::vector<ARARegionSequence*> sequences)
{
    if (auto* view = instance.getEditorView())
        view->notifyHideRegionSequences (std::move (sequences));
}

//==============================================================================
void SimulatedAraHost::setAudioReadsFail (ARAAudioSource* source, bool fail)
{
    hostSource (source).readsFail = fail;
}

void SimulatedAraHost::setAudioReadsFailFrom (ARAAudioSource* source, juce::int64 samplePosition)
{
    hostSource (source).failReadsFrom = samplePosition;
}

void SimulatedAraHost::setAudioReaderCreationFails (ARAAudioSource* source, bool fail)
{
    hostSource (source).readerCreationFails = fail;
}

void SimulatedAraHost::setDuringAudioRead (ARAAudioSource* source, std::function<void()> hook)
{
    hostSource (source).duringRead = std::move (hook);
}

ARAHostRef SimulatedAraHost::createAudioReaderForSource (ARAHostRef audioSource, bool use64BitSamples)
{
    // Source refs are HostAudioSource addresses, so the cast needs no lookup.
    auto* source = static_cast<HostAudioSource*> (const_cast<void*> (audioSource));

    // Creation fails while access is disabled, as well as when a test forces it; failed creations
    // are not counted.
    if (source->readerCreationFails || ! source->accessEnabled)
        return nullptr;

    ++records.audioReadersCreated;
    // The reader's address is its ref, and the record lives until destroyAudioReader.
    return &audioReaders.emplace_back (HostAudioReader { source, use64BitSamples });
}

bool SimulatedAraHost::readAudioSamples (ARAHostRef readerRef, juce::int64 samplePosition, juce::int64 samplesPerChannel, void* const* buffers)
{
    // Every attempt is counted, including those that then fail.
    ++records.audioReads;
    const auto& reader = *static_cast<const HostAudioReader*> (readerRef);
    auto& source = *reader.source;

    // The hook runs before the checks, so a hook that disables access or sets a fault makes this
    // same read fail.
    if (source.duringRead)
        source.duringRead();

    const auto failFrom = source.failReadsFrom.load();
    // A read fails if any requested sample lies past the audio or past failReadsFrom. With
    // failReadsFrom 1000, 20 samples from 990 fail and 20 from 980 succeed.
    const auto ok = source.accessEnabled && ! source.readsFail && samplePosition >= 0 && samplesPerChannel >= 0
                 && samplePosition + samplesPerChannel <= source.audio.getNumSamples()
                 && (failFrom < 0 || samplePosition + samplesPerChannel <= failFrom);

    if (! ok)
    {
        ++records.failedAudioReads;
        return false;
    }

    // Copies as many channels as the source holds, widening floats to doubles when the reader
    // asked for 64-bit samples.
    for (int channel = 0; channel < source.audio.getNumChannels(); ++channel)
    {
        const auto* input = source.audio.getReadPointer (channel, (int) samplePosition);

        if (reader.use64BitSamples)
            std::copy (input, input + samplesPerChannel, static_cast<double*> (buffers[channel]));
        else
            std::copy (input, input + samplesPerChannel, static_cast<float*> (buffers[channel]));
    }

    return true;
}

void SimulatedAraHost::destroyAudioReader (ARAHostRef readerRef)
{
    ++records.audioReadersDestroyed;
    // Counted even when the ref matches no reader.
    audioReaders.remove_if ([readerRef] (const auto& r) { return &r == readerRef; });
}

//==============================================================================
namespace
{
    /** The event count of the content type, or -1 when the host does not have it. */
    juce::int32 eventCountOf (const SimulatedMusicalContent& content, ARAContentType type)
    {
        // An empty optional means the host lacks that content and gives -1; a present but empty
        // list gives 0 and still counts as available.
        const auto count = [] (const auto& list) { return list.has_value() ? (juce::int32) list->size() : -1; };

        switch (type)
        {
            case ARAContentType::tempoEntries:  return count (content.tempoEntries);
            case ARAContentType::barSignatures: return count (content.barSignatures);
            case ARAContentType::keySignatures: return count (content.keySignatures);
            // The host never provides these content types.
            case ARAContentType::notes:
            case ARAContentType::staticTuning:
            case ARAContentType::sheetChords:   break;
        }

        return -1;
    }
} // namespace

bool SimulatedAraHost::isMusicalContextContentAvailable (ARAHostRef musicalContext, ARAContentType type)
{
    return eventCountOf (static_cast<const HostMusicalContext*> (musicalContext)->content, type) >= 0;
}

ARAContentGrade SimulatedAraHost::getMusicalContextContentGrade (ARAHostRef musicalContext, ARAContentType type)
{
    // Content the host has counts as approved; anything else counts as initial.
    return isMusicalContextContentAvailable (musicalContext, type) ? ARAContentGrade::approved : ARAContentGrade::initial;
}

ARAHostRef SimulatedAraHost::createMusicalContextContentReader (ARAHostRef musicalContext, ARAContentType type, const ARAContentTimeRange*)
{
    const auto& content = static_cast<const HostMusicalContext*> (musicalContext)->content;
    // The requested time range is ignored; the reader copies the whole content and counts its
    // events once.
    const auto count = eventCountOf (content, type);

    if (count < 0)
        return nullptr;

    ++records.contentReadersCreated;
    return &contentReaders.emplace_back (HostContentReader { type, content, count });
}

juce::int32 SimulatedAraHost::getContentReaderEventCount (ARAHostRef reader)
{
    return static_cast<const HostContentReader*> (reader)->eventCount;
}

const void* SimulatedAraHost::getContentReaderDataForEvent (ARAHostRef readerRef, juce::int32 eventIndex)
{
    const auto& reader = *static_cast<const HostContentReader*> (readerRef);
    // at() throws std::out_of_range for an index at or past the event count, rather than returning
    // null.
    const auto at = [eventIndex] (const auto& list) -> const void* { return &list->at ((size_t) eventIndex); };

    switch (reader.type)
    {
        case ARAContentType::tempoEntries:  return at (reader.content.tempoEntries);
        case ARAContentType::barSignatures: return at (reader.content.barSignatures);
        case ARAContentType::keySignatures: return at (reader.content.keySignatures);
        case ARAContentType::notes:
        case ARAContentType::staticTuning:
        case ARAContentType::sheetChords:   break;
    }

    // Reached only for types that never get a reader here.
    return nullptr;
}

void SimulatedAraHost::destroyContentReader (ARAHostRef readerRef)
{
    ++records.contentReadersDestroyed;
    contentReaders.remove_if ([readerRef] (const auto& r) { return &r == readerRef; });
}

//==============================================================================
void SimulatedAraHost::notifyAudioSourceAnalysisProgress (ARAHostRef audioSource, ARAAnalysisProgressState state, float value)
{
    // objects.at turns the host ref back into the plug-in's audio source and throws for a ref this
    // host never stored. The entry is stamped with the current model update round.
    records.progress.push_back ({ static_cast<const ARAAudioSource*> (objects.at (audioSource)), state, value, records.modelUpdateRounds });
}

void SimulatedAraHost::notifyAudioSourceContentChanged (ARAHostRef audioSource, const ARAContentTimeRange*, ARAContentUpdateFlags flags)
{
    // The time range is not kept, so a notice about part of the content looks like a notice about
    // all of it.
    records.contentNotices.push_back ({ SimulatedAraHostRecords::NoticeKind::audioSource, objects.at (audioSource), flags, records.modelUpdateRounds });
}

void SimulatedAraHost::notifyAudioModificationContentChanged (ARAHostRef modification, const ARAContentTimeRange*, ARAContentUpdateFlags flags)
{
    records.contentNotices.push_back ({ SimulatedAraHostRecords::NoticeKind::audioModification, objects.at (modification), flags,
                                        records.modelUpdateRounds });
}

void SimulatedAraHost::notifyPlaybackRegionContentChanged (ARAHostRef region, const ARAContentTimeRange*, ARAContentUpdateFlags flags)
{
    records.contentNotices.push_back ({ SimulatedAraHostRecords::NoticeKind::playbackRegion, objects.at (region), flags,
                                        records.modelUpdateRounds });
}

//==============================================================================
void SimulatedAraHost::requestSetPlaybackPosition (double timePosition)
{
    // All requests share one record shape; a position uses the first value, and the second stays
    // 0.
    records.playbackRequests.push_back ({ SimulatedAraHostRecords::PlaybackRequestKind::setPlaybackPosition, timePosition, 0.0 });
}

void SimulatedAraHost::requestEnableCycle (bool enable)
{
    // The flag is encoded as 1.0 or 0.0 in the first value.
    records.playbackRequests.push_back ({ SimulatedAraHostRecords::PlaybackRequestKind::enableCycle, enable ? 1.0 : 0.0, 0.0 });
}

void SimulatedAraHost::requestSetCycleRange (double startTime, double duration)
{
    // Only this request uses both values: start first, then duration.
    records.playbackRequests.push_back ({ SimulatedAraHostRecords::PlaybackRequestKind::setCycleRange, startTime, duration });
}
