#pragma once

#include "platform/ara/AudioProcessorARAExtension.h"
#include "playback/capture/CaptureResult.h"
#include "playback/renderers/ZernoNonAraPlaybackRenderer.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PlayHeadState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

class DocumentEditor;

/** The audio processor the host loads, once per plug-in instance.

    Bound to an ARA document, each block goes to the renderers the document controller
    made; in any other host the processor owns the document itself (a NonAraGlobalState)
    and the non-ARA playback renderer, which plays the captured track's notes with the
    audio, records captures and adds the on-screen keyboard. The mode is not stored: every
    call asks whether the instance is bound at that moment.

    processBlock runs on the host's audio thread and neither locks nor allocates; prepare,
    release, the state calls, the editor and the capture calls run on the message thread.
*/
class ZernoPluginProcessor final : public juce::AudioProcessor,
                                   public ara::AudioProcessorARAExtension
{
public:
    ZernoPluginProcessor();
    ~ZernoPluginProcessor() override;

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "None"; }
    void changeProgramName (int, const juce::String&) override {}

    /** Bound: the state tree as the framework's binary XML. Otherwise the tree's XML text,
        a NUL and the document block of the non-ARA global state, or of an empty document
        while there is none (saving makes none). */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Takes back what getStateInformation gave. Damaged data gives one "ERROR" log line
        and keeps what was read before it. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    void updateTrackProperties (const TrackProperties& properties) override;

    //==============================================================================
    /** Tells the host the state changed by toggling the hidden parameter; nothing while a
        state is read. Message thread. */
    void markStateDirty();

    /** The "ui" child of the plug-in state tree, where the editor keeps its UI state. */
    juce::ValueTree getUiState() const;

    /** The global state of the non-ARA mode; null until first needed. Message thread. */
    NonAraGlobalState* getNonAraGlobalState() const noexcept { return nonAraGlobalState.get(); }

    /** Takes ownership of the non-ARA global state, whose changes then mark the state
        dirty, and, when not bound, makes the non-ARA renderer on it (prepared at once when
        the processor is). Message thread. */
    void setNonAraGlobalState (std::unique_ptr<NonAraGlobalState> state);

    /** The non-ARA renderer, or null. Message thread. */
    ZernoNonAraPlaybackRenderer* getNonAraRenderer() const noexcept { return nonAraRenderer.get(); }

    /** Starts capturing the played blocks into the file (nothing without a renderer). */
    void startCapture (const juce::File& file);

    /** Ends the capture; an empty path and a start of -1 when nothing was captured. */
    CaptureResult stopCapture();

    PlayHeadState& getPlayHeadState() noexcept { return playHeadState; }

    /** The host's track, as it last reported it. */
    const std::optional<juce::String>& getHostTrackName() const noexcept { return hostTrackName; }
    const std::optional<juce::Colour>& getHostTrackColour() const noexcept { return hostTrackColour; }

    /** The open editor, or null. */
    DocumentEditor* getOpenEditor() const noexcept { return openEditor; }

    /** Forgets the open editor when it is this one. Called by the closing editor. */
    void clearOpenEditor (const DocumentEditor* editor) noexcept;

private:
    /** False, leaving the state as it is, unless the tree is a "pluginState" tree. */
    bool replaceStateTree (const juce::ValueTree& tree);

    /** Takes the hidden parameter's value from the state tree, when it holds one. */
    void restoreDirtyParameter();

    juce::AudioProcessorParameter& getDirtyParameter() const noexcept { return *stateDirty; }
    void setBinaryXmlState (const char* data, int sizeInBytes);
    void setNonAraState (const void* data, int sizeInBytes);

    PlayHeadState playHeadState;
    juce::ValueTree pluginState;
    DocumentEditor* openEditor = nullptr;
    juce::AudioParameterBool* stateDirty = nullptr;
    bool readingState = false;
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 0;
    std::optional<juce::String> hostTrackName;
    std::optional<juce::Colour> hostTrackColour;
    std::unique_ptr<NonAraGlobalState> nonAraGlobalState;
    std::atomic<bool> rendererReady { false };
    std::unique_ptr<ZernoNonAraPlaybackRenderer> nonAraRenderer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoPluginProcessor)
};
