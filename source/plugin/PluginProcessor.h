#pragma once

#include "plugin/NonAraGlobalState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ZernoEditor;

/** The audio processor the host loads. For now it passes audio through unchanged. */
class ZernoPluginProcessor final : public juce::AudioProcessor
{
public:
    ZernoPluginProcessor();

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The "ui" child of the plug-in state tree, where the editor keeps its UI state.
        Message thread. */
    juce::ValueTree getUiState() const;

    /** The global state of the non-ARA mode; null until first needed. Message thread. */
    NonAraGlobalState* getNonAraGlobalState() const noexcept { return nonAraGlobalState.get(); }

    /** Takes ownership of the non-ARA global state. Message thread. */
    void setNonAraGlobalState (std::unique_ptr<NonAraGlobalState> state);

    /** The open editor, or null. */
    ZernoEditor* getOpenEditor() const noexcept { return openEditor; }

    /** Forgets the open editor when it is this one. Called by the closing editor. */
    void clearOpenEditor (const ZernoEditor* editor) noexcept;

private:
    juce::ValueTree pluginState;
    ZernoEditor* openEditor = nullptr;
    std::unique_ptr<NonAraGlobalState> nonAraGlobalState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoPluginProcessor)
};
