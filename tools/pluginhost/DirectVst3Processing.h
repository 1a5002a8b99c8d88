#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pluginhost
{
/** Drives a hosted instance's VST3 audio processor with a host's own calls, in its order,
    and buses of the channels it passes: a host may pass the counts the plug-in described
    at load even after it asked for another arrangement, a null pointer for a channel, or
    a block longer than the maximum it set up. The framework's hosting sizes every bus from
    the layout it set, so it cannot make such calls. The instance's prepareToPlay and
    processBlock must not be used while this drives it.
    Every call comes from the thread that made this object; each returns whether the
    plug-in took it. */
class DirectVst3Processing
{
public:
    /** Speaker arrangements, as the host asks for them (bits of VST3's speaker flags). */
    static constexpr juce::uint64 stereo = 0x3, mono = 0x80000;

    explicit DirectVst3Processing (juce::AudioPluginInstance& instance);
    /** Stops processing and deactivates the processor when it is on, as a host does on removal. */
    ~DirectVst3Processing();

    /** Whether the instance is a VST3 one. */
    bool isVst3() const;

    bool setupProcessing (double sampleRate, int maximumBlockSize);
    bool activateBus (bool input, bool shouldBeActive);
    /** One arrangement for the input bus and one for the output bus. */
    bool setBusArrangements (juce::uint64 input, juce::uint64 output);
    bool setActive (bool shouldBeActive);
    bool setProcessing (bool shouldProcess);

    /** The channels the host passes in one bus: its pointers (null ones included) and how
        many of them it says there are. */
    struct Bus
    {
        float* const* channels;
        int numChannels;
    };

    /** One block through one input and one output bus, with the transport playing at
        120 BPM in 4/4 from that sample on. */
    bool process (Bus input, Bus output, int numSamples, juce::int64 position);

private:
    struct Interfaces;
    std::unique_ptr<Interfaces> interfaces;
    double rate = 0.0;
    bool active = false, processing = false;
};
} // namespace pluginhost
