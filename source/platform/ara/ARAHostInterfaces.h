#pragma once

#include "platform/ara/ARATypes.h"

namespace ara
{
/** The host's access to audio samples. Readers are created and destroyed on the message
    thread; readAudioSamples may be called from any thread, one call per reader at a time. */
class ARAAudioAccessController
{
public:
    virtual ~ARAAudioAccessController() = default;

    /** Returns null when the host cannot make a reader. */
    virtual ARAHostRef createAudioReaderForSource (ARAHostRef audioSource, bool use64BitSamples) = 0;

    /** Fills one buffer per channel (floats, or doubles for a 64-bit reader); false on failure. */
    virtual bool readAudioSamples (ARAHostRef reader, juce::int64 samplePosition,
                                   juce::int64 samplesPerChannel, void* const* buffers) = 0;

    virtual void destroyAudioReader (ARAHostRef reader) = 0;
};

/** The host's archives, used inside its store and restore calls on the message thread. */
class ARAArchivingController
{
public:
    virtual ~ARAArchivingController() = default;

    virtual juce::int64 getArchiveSize (ARAHostRef archiveReader) = 0;
    virtual bool readBytesFromArchive (ARAHostRef archiveReader, juce::int64 position,
                                       juce::int64 length, void* buffer) = 0;
    virtual bool writeBytesToArchive (ARAHostRef archiveWriter, juce::int64 position,
                                      juce::int64 length, const void* buffer) = 0;
    virtual void notifyDocumentArchivingProgress (float value) = 0;
    virtual void notifyDocumentUnarchivingProgress (float value) = 0;

    /** The document archive identifier the archive was written with. */
    virtual juce::String getDocumentArchiveID (ARAHostRef archiveReader) = 0;
};

/** The host's musical-context content (tempo, bar signatures, keys); message thread. */
class ARAContentAccessController
{
public:
    virtual ~ARAContentAccessController() = default;

    virtual bool isMusicalContextContentAvailable (ARAHostRef musicalContext, ARAContentType type) = 0;
    virtual ARAContentGrade getMusicalContextContentGrade (ARAHostRef musicalContext, ARAContentType type) = 0;

    /** Returns null when the content is not available. */
    virtual ARAHostRef createMusicalContextContentReader (ARAHostRef musicalContext, ARAContentType type,
                                                          const ARAContentTimeRange* range) = 0;
    virtual juce::int32 getContentReaderEventCount (ARAHostRef reader) = 0;

    /** Points at the content type's record (ARAContentTempoEntry and so on). */
    virtual const void* getContentReaderDataForEvent (ARAHostRef reader, juce::int32 eventIndex) = 0;
    virtual void destroyContentReader (ARAHostRef reader) = 0;
};

/** What the plug-in tells the host at a model-update round; message thread. Optional. */
class ARAModelUpdateController
{
public:
    virtual ~ARAModelUpdateController() = default;

    virtual void notifyAudioSourceAnalysisProgress (ARAHostRef audioSource, ARAAnalysisProgressState state, float value) = 0;
    virtual void notifyAudioSourceContentChanged (ARAHostRef audioSource, const ARAContentTimeRange* range,
                                                  ARAContentUpdateFlags flags) = 0;
    virtual void notifyAudioModificationContentChanged (ARAHostRef audioModification, const ARAContentTimeRange* range,
                                                        ARAContentUpdateFlags flags) = 0;
    virtual void notifyPlaybackRegionContentChanged (ARAHostRef playbackRegion, const ARAContentTimeRange* range,
                                                     ARAContentUpdateFlags flags) = 0;
};

/** Transport requests the plug-in may send to the host; message thread. Optional. */
class ARAPlaybackController
{
public:
    virtual ~ARAPlaybackController() = default;

    virtual void requestSetPlaybackPosition (double timePosition) = 0;
    virtual void requestEnableCycle (bool enable) = 0;
    virtual void requestSetCycleRange (double startTime, double duration) = 0;
};

/** The bundle of host controllers a document controller is created with. The model-update
    and playback controllers may be null; the others are required. */
struct ARADocumentControllerHostInstance
{
    ARAAudioAccessController* audioAccessController = nullptr;
    ARAArchivingController* archivingController = nullptr;
    ARAContentAccessController* contentAccessController = nullptr;
    ARAModelUpdateController* modelUpdateController = nullptr;
    ARAPlaybackController* playbackController = nullptr;
};
} // namespace ara
