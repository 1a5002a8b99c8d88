// Loads the built bundle through JUCE's own VST3 hosting and checks what a host sees.
#include "AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
struct HostedPlugin
{
    HostedPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZERNO_PLUGIN_BUNDLE);

        if (found.size() == 1)
        {
            description = *found[0];
            juce::String error;
            instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        }
    }

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** A host transport at 120 bpm in 4/4 that moves on by one block per call of advance(). */
class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (static_cast<double> (samplePosition) / sampleRate);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (static_cast<double> (samplePosition) / sampleRate * 2.0);
        info.setBarCount (static_cast<int> (static_cast<double> (samplePosition) / sampleRate / 2.0));
        return info;
    }

    void advance (int samples) { samplePosition += samples; }

    bool playing = true;
    juce::int64 samplePosition = 0;
    double sampleRate = 48000.0;
};

void fillWithSine (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * float (block * buffer.getNumSamples() + i)));
}
} // namespace

TEST (PluginHosting, HostSeesTheIdentityAndBuses)
{
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr) << "cannot load " << ZERNO_PLUGIN_BUNDLE;

    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "Zerno");
    EXPECT_EQ (d.manufacturerName, "Corvane Rerer");
    EXPECT_EQ (d.version, "1.2.01");
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);

    auto& p = *plugin.instance;
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (PluginHosting, ProcessesBlocks)
{
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);

    auto& p = *plugin.instance;
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * float (block * 512 + i)));

        p.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    p.releaseResources();

    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
}

TEST (PluginHosting, SteadyBlocksAllocateNothing)
{
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);

    auto& p = *plugin.instance;
    TransportPlayHead transport;
    p.setPlayHead (&transport);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The first blocks may set things up (and post the transport's start).
    for (int block = 0; block < 16; ++block)
    {
        fillWithSine (buffer, block);
        p.processBlock (buffer, midi);
        transport.advance (512);
    }

    ScopedAllocationCount count;

    for (int block = 16; block < 400; ++block)
    {
        fillWithSine (buffer, block);
        p.processBlock (buffer, midi);
        transport.advance (512);
    }

    EXPECT_EQ (count.getAllocations(), 0u);
    EXPECT_EQ (count.getDeallocations(), 0u);

    p.releaseResources();
    p.setPlayHead (nullptr);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
