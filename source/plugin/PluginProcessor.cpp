/*
 * A mono or stereo processor that leaves its audio untouched. It holds a ValueTree state with a
 * "ui" child for the editor. It takes ownership of the non-ARA global state once one is handed
 * over, and keeps an editor pointer that the closing editor clears.
 */
#include "plugin/PluginProcessor.h"

#include "model/Identifiers.h"

ZernoPluginProcessor::ZernoPluginProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      pluginState (IDs::pluginState)
{
    // The child is created here so getUiState always finds it; otherwise getChildWithName would
    // return an invalid tree.
    pluginState.appendChild (juce::ValueTree (IDs::ui), nullptr);
}

const juce::String ZernoPluginProcessor::getName() const
{
    return JucePlugin_Name;
}

bool ZernoPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // The input must match the output, so mono in with stereo out is rejected.
    return layouts.getMainInputChannelSet() == output;
}

void ZernoPluginProcessor::prepareToPlay (double, int) {}

void ZernoPluginProcessor::releaseResources() {}

void ZernoPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Output channels with no matching input would keep whatever the host left in the buffer. With
    // the layouts accepted above the two counts are equal, so this clears nothing.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ZernoPluginProcessor::getStateInformation (juce::MemoryBlock&) {}

void ZernoPluginProcessor::setStateInformation (const void*, int) {}

juce::ValueTree ZernoPluginProcessor::getUiState() const
{
    return pluginState.getChildWithName (IDs::ui);
}

void ZernoPluginProcessor::setNonAraGlobalState (std::unique_ptr<NonAraGlobalState> state)
{
    nonAraGlobalState = std::move (state);
}

void ZernoPluginProcessor::clearOpenEditor (const ZernoEditor* editor) noexcept
{
    // It compares first, so an editor that closes after another has opened cannot wipe the newer
    // pointer.
    if (openEditor == editor)
        openEditor = nullptr;
}
