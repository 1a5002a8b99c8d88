#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "platform/ara/ARAAudioSourceReader.h"
#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAPlaybackRenderer.h"
#include "playback/renderers/SharedTimeSliceThread.h"
#include "playback/renderers/SpeexResamplingSource.h"
#include "playback/renderers/ZernoMidiRenderer.h"
#include "plugin/ara/ProcessingLockInterface.h"

#include <map>
#include <memory>
#include <set>

class ZernoDocumentController;

/** The ARA playback renderer of one plug-in instance: per block it reads every playback
    region that meets the block from its audio source (a buffering reader filled by the
    shared sample-reading thread, resampled to the host's rate), and hands the block to
    its MIDI renderer, which applies the track's audio settings and adds the track's
    notes. Its track is the region sequence of its first playback region.

    Its MIDI tracks are those of its regions' layers: whatever a host edit did to names,
    sequences and groups, they are made to match the regions again when the edit ends,
    and a region that leaves takes its track along.

    Region callbacks, preparation, release and the pitch model's and the document's
    notifications run on the message thread; processBlock runs on the audio thread and
    skips its work (silence) while the document controller holds the processing lock for
    an edit.
*/
class ZernoAraPlaybackRenderer : public ara::ARAPlaybackRenderer,
                                 public PitchModel::Listener,
                                 private ara::ARADocumentListener
{
public:
    ZernoAraPlaybackRenderer (ara::DocumentController* documentController, ZernoDocumentController& zernoController,
                              SynthFactory& synthFactory, ProcessingLockInterface& processingLock);
    ~ZernoAraPlaybackRenderer() override;

    void prepareToPlay (double sampleRate, int maximumSamplesPerBlock, int numChannels,
                        juce::AudioProcessor::ProcessingPrecision precision,
                        AlwaysNonRealtime alwaysNonRealtime = AlwaysNonRealtime::no) override;
    void releaseResources() override;

    using ara::ARAPlaybackRenderer::processBlock;
    bool processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime realtime,
                       const juce::AudioPlayHead::PositionInfo& positionInfo) noexcept override;

    /** The group filter of the MIDI renderer: the track name of the first region. */
    bool acceptsGroup (const juce::String& groupName) const;
    /** Whether a region of this renderer has the layer key group|sourceKey. */
    bool hasRegionForLayer (const juce::String& groupName, const juce::String& sourceKey) const;

    ZernoMidiRenderer& getMidiRenderer() noexcept { return midiRenderer; }

    /** Sources with a reading chain; message thread. */
    size_t getNumSourceReaders() const noexcept { return sourceReaders.size(); }

private:
    /** The reading chain of one audio source: its reader (buffered in real time) in a
        reader source, resampled to the host's rate. */
    struct SourceReader
    {
        ara::ARAAudioSourceReader* sourceReader = nullptr; // owned by the chain
        std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
        std::unique_ptr<SpeexResamplingSource> resampler;
        double sourceRate = 0.0;    // the source's rate when the chain was made
    };

    void willAddPlaybackRegion (ara::ARAPlaybackRegion*) override;
    void didAddPlaybackRegion (ara::ARAPlaybackRegion*) override;
    void didRemovePlaybackRegion (ara::ARAPlaybackRegion*) override;

    void didEndEditing (ara::ARADocument*) override;

    void groupUpdated (const juce::String& group, const juce::String&, juce::uint32, bool, bool, bool, const juce::String&,
                       const juce::String&, bool, bool, float, float, float, float) override;
    void layerSourceRangeChanged (const juce::String& group, const juce::String& source, double, double, double) override;
    void layerRenamed (const std::string& group, const std::string& oldSource, const std::string& newSource) override;

    /** Drops the tracks no region of the renderer has (any more) under that key, makes
        the missing ones and takes the settings of the first region's track. */
    void matchTracksToRegions();
    void createSourceReader (const ara::ARAPlaybackRegion* region);
    /** Logs, once until the source plays again, that it plays as silence. */
    void playAsSilence (const ara::ARAAudioSource& source, double sourceRate);
    bool renderRegion (const ara::ARAPlaybackRegion& region, juce::AudioBuffer<float>& block, juce::int64 blockStart,
                       bool& rendered) noexcept;
    juce::String getRegionTrackName (const ara::ARAPlaybackRegion* region) const;

    ProcessingLockInterface& processingLock;
    std::shared_ptr<SharedTimeSliceThread> sharedThread;
    std::map<const ara::ARAAudioSource*, SourceReader> sourceReaders;
    std::set<const ara::ARAAudioSource*> silentSources;     // no rate the resampler takes, logged once
    bool realtime = true;
    int numChannels = 2;
    double sampleRate = 0.0;
    int maxBlockSize = 128;
    juce::AudioBuffer<float> scratch;
    ZernoDocumentController* controller;
    PitchModel* pitchModel;
    ZernoMidiRenderer midiRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoAraPlaybackRenderer)
};
