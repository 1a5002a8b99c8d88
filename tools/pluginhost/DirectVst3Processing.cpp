#include "DirectVst3Processing.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

namespace pluginhost
{
using namespace Steinberg;

namespace
{
struct ComponentOf final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

    Vst::IComponent* component = nullptr;
};
} // namespace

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

DirectVst3Processing::DirectVst3Processing (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize,
                                            juce::uint64 inputArrangement, juce::uint64 outputArrangement)
    : interfaces (std::make_unique<Interfaces>()), rate (sampleRate)
{
    ComponentOf found;
    instance.getExtensions (found);
    auto& parts = *interfaces;
    parts.component = found.component;

    void* processor = nullptr;

    if (parts.component == nullptr || parts.component->queryInterface (Vst::IAudioProcessor::iid, &processor) != kResultOk)
        return;

    parts.processor = static_cast<Vst::IAudioProcessor*> (processor);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };
    Vst::SpeakerArrangement inputs = inputArrangement, outputs = outputArrangement;

    ready = parts.processor->setupProcessing (setup) == kResultOk
         && parts.component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
         && parts.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk;
    parts.processor->setBusArrangements (&inputs, 1, &outputs, 1);
    ready = ready && parts.component->setActive (true) == kResultOk;
    parts.processor->setProcessing (true);
}

DirectVst3Processing::~DirectVst3Processing()
{
    if (interfaces->processor == nullptr)
        return;

    interfaces->processor->setProcessing (false);
    interfaces->component->setActive (false);
}

bool DirectVst3Processing::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::int64 position)
{
    if (! ready)
        return false;

    constexpr double beatsPerMinute = 120.0;
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kProjectTimeMusicValid
                  | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
    context.sampleRate = rate;
    context.projectTimeSamples = position;
    context.projectTimeMusic = (double) position / rate * beatsPerMinute / 60.0;
    context.tempo = beatsPerMinute;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = input.getNumChannels();
    inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfReadPointers());
    outputBus.numChannels = output.getNumChannels();
    outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = input.getNumSamples();
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;

    return interfaces->processor->process (data) == kResultOk;
}
} // namespace pluginhost
