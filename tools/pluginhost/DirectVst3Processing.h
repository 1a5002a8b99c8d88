#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pluginhost
{
/** Drives a hosted instance's VST3 audio processor with a host's own calls, in its order,
    and buses of the channel counts it passes: a host may pass the counts the plug-in
    described at load even after it asked for another arrangement. The framework's hosting
    sizes every bus from the layout it set, so it cannot make such calls. The instance's
    prepareToPlay and processBlock must not be used while this drives it.
    Audio calls come from the thread that made this object. */
class DirectVst3Processing
{
public:
    /** Speaker arrangements, as the host asks for them (bits of VST3's speaker flags). */
    static constexpr juce::uint64 stereo = 0x3, mono = 0x80000;

    /** Sets the processing up, activates the audio buses, asks for the arrangement (the
        answer is ignored, as some hosts do), activates the processor and starts processing. */
    DirectVst3Processing (juce::AudioPluginInstance& instance, double sampleRate, int maximumBlockSize,
                          juce::uint64 inputArrangement, juce::uint64 outputArrangement);
    ~DirectVst3Processing();

    /** Whether the instance is a VST3 one and took every call. */
    bool isReady() const { return ready; }

    /** One block through one input and one output bus of the given channels, with the
        transport playing at 120 BPM in 4/4 from that sample on. */
    bool process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, juce::int64 position);

private:
    struct Interfaces;
    std::unique_ptr<Interfaces> interfaces;
    double rate;
    bool ready = false;
};
} // namespace pluginhost
