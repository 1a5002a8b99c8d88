/*
 * Calls a hosted plug-in's own VST3 component and audio processor directly instead of going
 * through the framework's hosting. The constructor gets the IComponent from the instance's
 * extensions and queries it for IAudioProcessor, keeping both in Interfaces. Every later call
 * returns false at once when no processor was found. setupProcessing stores the sample rate, and
 * process uses that rate to turn the block position into beats, so setup should come first. The
 * active and processing flags record the last request, whatever the plug-in answered, so the
 * destructor can stop processing and then deactivate, in that order.
 */
#include "DirectVst3Processing.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace pluginhost
{
using namespace Steinberg;

namespace
{
// Visitor handed to getExtensions: only a VST3 instance calls visitVST3Client, so component stays
// null for every other format.
struct ComponentOf final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

    Vst::IComponent* component = nullptr;
};

// Copies the host's channel count and pointers into an SDK bus exactly as given, null pointers and
// counts that differ from the arrangement included, which is how a host's irregular calls reach
// the plug-in.
Vst::AudioBusBuffers busOf (DirectVst3Processing::Bus channels)
{
    Vst::AudioBusBuffers bus {};
    bus.numChannels = channels.numChannels;
    bus.channelBuffers32 = const_cast<float**> (channels.channels);
    return bus;
}
} // namespace

// Only processor is released, because queryInterface handed it over with a reference taken;
// component comes from the instance, which keeps owning it.
struct DirectVst3Processing::Interfaces
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;

    ~Interfaces()
    {
        if (processor != nullptr)
            processor->release();
    }
};

DirectVst3Processing::DirectVst3Processing (juce::AudioPluginInstance& instance)
    : interfaces (std::make_unique<Interfaces>())
{
    ComponentOf found;
    instance.getExtensions (found);
    auto& parts = *interfaces;
    parts.component = found.component;

    void* processor = nullptr;

    // The processor pointer is kept only on kResultOk; otherwise it stays null and isVst3 reports
    // false for the whole life of this object.
    if (parts.component != nullptr && parts.component->queryInterface (Vst::IAudioProcessor::iid, &processor) == kResultOk)
        parts.processor = static_cast<Vst::IAudioProcessor*> (processor);
}

DirectVst3Processing::~DirectVst3Processing()
{
    if (processing)
        setProcessing (false);

    if (active)
        setActive (false);
}

bool DirectVst3Processing::isVst3() const
{
    return interfaces->processor != nullptr;
}

bool DirectVst3Processing::setupProcessing (double sampleRate, int maximumBlockSize)
{
    rate = sampleRate;
    // Realtime mode with 32-bit float samples, matching what process puts in each ProcessData.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };
    return isVst3() && interfaces->processor->setupProcessing (setup) == kResultOk;
}

bool DirectVst3Processing::activateBus (bool input, bool shouldBeActive)
{
    // Only bus index 0 of the audio buses; component is non-null whenever isVst3 holds, since the
    // processor was queried from it.
    return isVst3() && interfaces->component->activateBus (Vst::kAudio, input ? Vst::kInput : Vst::kOutput, 0, shouldBeActive) == kResultOk;
}

bool DirectVst3Processing::setBusArrangements (juce::uint64 input, juce::uint64 output)
{
    Vst::SpeakerArrangement inputs = input, outputs = output;
    return isVst3() && interfaces->processor->setBusArrangements (&inputs, 1, &outputs, 1) == kResultOk;
}

bool DirectVst3Processing::setActive (bool shouldBeActive)
{
    // Recorded before the call and whatever it returns, so the destructor still deactivates after
    // a refused activation.
    active = shouldBeActive;
    return isVst3() && interfaces->component->setActive (shouldBeActive) == kResultOk;
}

bool DirectVst3Processing::setProcessing (bool shouldProcess)
{
    processing = shouldProcess;
    return isVst3() && interfaces->processor->setProcessing (shouldProcess) == kResultOk;
}

bool DirectVst3Processing::process (Bus inputs, Bus outputs, int numSamples, juce::int64 position)
{
    if (! isVst3())
        return false;

    constexpr double beatsPerMinute = 120.0;
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kProjectTimeMusicValid
                  | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
    context.sampleRate = rate;
    context.projectTimeSamples = position;
    // Beats are seconds times tempo over 60: at 48000 Hz, position 96000 is 2 s, which at 120 BPM
    // is 4 beats into the project.
    context.projectTimeMusic = (double) position / rate * beatsPerMinute / 60.0;
    context.tempo = beatsPerMinute;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    auto inputBus = busOf (inputs), outputBus = busOf (outputs);

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    // One input and one output bus, matching the single pair of arrangements that
    // setBusArrangements passes.
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;

    return interfaces->processor->process (data) == kResultOk;
}
} // namespace pluginhost
