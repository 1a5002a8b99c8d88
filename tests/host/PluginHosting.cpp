// Loads the built bundle through JUCE's own VST3 hosting and checks what a host sees.
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"
#include "support/TransportPlayHead.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string_view>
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

void fillWithSine (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * float (block * buffer.getNumSamples() + i)));
}

/** A saved state of the plug-in outside ARA hosts, written here byte by byte from the
    format (not by the plug-in's own code): the track "Capture" with one analysed clip of
    40 notes over 10 s, its notes played through the sampler and its audio muted. */
juce::MemoryBlock stateWithNotes()
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);

    // The hidden parameter's value is saved with the tree, so an instance writes the tree back as read.
    juce::ValueTree tree ("pluginState");
    tree.setProperty ("state_dirty", 0.0, nullptr);
    tree.appendChild (juce::ValueTree ("ui"), nullptr);
    out.writeString (tree.toXmlString());

    out.writeInt (5);
    out.writeString ("SongModel");

    // Song model block: version 1, 960 ticks, C major, no keys, no transport snapshots.
    out.writeInt (1);
    out.writeInt (960);
    out.writeDouble (0.0);
    out.writeString ("C");
    out.writeString ("C Ionion");
    out.writeInt (0);
    out.writeInt (0);
    out.writeInt (0);

    out.writeString ("Capture");
    out.writeInt (1);
    out.writeString ("Capture|take-1.wav");

    // Analysis record: the "note" matrix as bytes, 40 shown notes, none held back.
    out.writeInt (1);
    out.writeString ("note");
    out.writeInt (88);
    out.writeInt (4);

    for (int i = 0; i < 88 * 4; ++i)
        out.writeByte ((char) (i % 7 == 0 ? 200 : 0));

    constexpr int numNotes = 40;
    out.writeInt64 (numNotes);

    for (int n = 0; n < numNotes; ++n)
    {
        out.writeFloat (0.25f * (float) n);
        out.writeFloat (0.25f * (float) n + 0.5f);
        out.writeByte ((char) (48 + n % 25));
        out.writeFloat (0.75f);
        out.writeFloat (1.0f);
    }

    out.writeInt64 (0);
    out.writeFloat (0.3f);      // threshold last applied: the track's sensitivity below
    out.writeDouble (0.0);      // song window
    out.writeDouble (12.0);
    out.writeDouble (0.0);      // source window
    out.writeDouble (12.0);
    out.writeFloat (440.0f);
    out.writeInt (0);
    out.writeInt (-1);

    // Track settings.
    out.writeBool (false);      // ShowSpectrogram
    out.writeBool (false);      // ShowNotes
    out.writeBool (true);       // ShowMidi
    out.writeString ("grand piano");
    out.writeString ("grand piano");
    out.writeFloat (0.3f);      // NoteStart
    out.writeBool (false);      // ShowPitchbends
    out.writeBool (false);      // PlayAudio
    out.writeBool (true);       // PlayMidi
    out.writeFloat (1.0f);      // MidiVol
    out.writeFloat (0.0f);      // MidiPan
    out.writeFloat (1.0f);      // AudioPlayVol
    out.writeFloat (0.0f);      // AudioPlayPan
    out.flush();
    return block;
}

/** The plug-in's own bytes wrapped as JUCE's VST3 hosting keeps a state: base64 in an
    "IComponent" element of a "VST3PluginState" tree. */
juce::MemoryBlock asHostState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** The plug-in's component state as the host got it: its own bytes, then the wrapper's. */
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock state, component;
    p.getStateInformation (state);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

/** Whether the component state begins with the plug-in's bytes. */
bool startsWith (const juce::MemoryBlock& component, const juce::MemoryBlock& pluginState)
{
    return component.getSize() >= pluginState.getSize()
        && std::memcmp (component.getData(), pluginState.getData(), pluginState.getSize()) == 0;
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

TEST (PluginHosting, AStateGoesIntoOneInstanceWhichPlaysItsNotesAndOnIntoASecond)
{
    HostedPlugin first, second;
    ASSERT_NE (first.instance, nullptr);
    ASSERT_NE (second.instance, nullptr);

    const auto saved = stateWithNotes();
    const auto hostState = asHostState (saved);
    auto& p = *first.instance;
    p.setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_TRUE (startsWith (componentStateOf (p), saved)) << "the instance writes back what it read";

    testsupport::TransportPlayHead transport;
    p.setPlayHead (&transport);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    // Silent input and the track's audio muted: what sounds is the notes.
    for (int block = 0; block < 200; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        transport.advance (512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }

    EXPECT_GT (loudest, 0.01f);
    p.releaseResources();
    p.setPlayHead (nullptr);

    juce::MemoryBlock fromFirst;
    p.getStateInformation (fromFirst);
    second.instance->setStateInformation (fromFirst.getData(), (int) fromFirst.getSize());
    EXPECT_EQ (componentStateOf (*second.instance), componentStateOf (p));
    EXPECT_TRUE (startsWith (componentStateOf (*second.instance), saved));
}

/** The parameters a host saves with the state: all but the bypass. */
std::vector<juce::AudioProcessorParameter*> savedParameters (juce::AudioPluginInstance& p)
{
    std::vector<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : p.getParameters())
        if (parameter != p.getBypassParameter())
            parameters.push_back (parameter);

    return parameters;
}

/** Prepared, run without a transport and released, as a validating host leaves it. */
void runOnce (juce::AudioPluginInstance& p)
{
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    fillWithSine (buffer, 0);
    p.processBlock (buffer, midi);
    p.releaseResources();
}

TEST (PluginHosting, ParameterValuesComeBackWithTheState)
{
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);
    auto& p = *plugin.instance;
    runOnce (p);

    const auto parameters = savedParameters (p);
    ASSERT_FALSE (parameters.empty());
    juce::Random random (38);

    for (const auto saved : { 0.0f, 1.0f, 0.37f })
    {
        for (auto* parameter : parameters)
            parameter->setValue (saved);

        juce::MemoryBlock state;
        p.getStateInformation (state);

        for (int round = 0; round < 4; ++round)
        {
            for (auto* parameter : parameters)
                parameter->setValue (random.nextFloat());

            p.setStateInformation (state.getData(), (int) state.getSize());

            for (auto* parameter : parameters)
                EXPECT_NEAR (parameter->getValue(), saved, 1.0e-6f) << parameter->getName (64);
        }
    }
}

/** Where the loaded plug-in writes its logs (under HOME). */
juce::File logFolder()
{
    return juce::FileLogger::getSystemLogFileFolder().getChildFile ("CorvaneRerer/Zerno/logs");
}

/** The "ERROR" lines of every log the loaded plug-in wrote. */
juce::StringArray errorLinesOfTheLogs()
{
    juce::StringArray lines;

    for (const auto& entry : juce::RangedDirectoryIterator (logFolder(), false, "*.txt"))
        for (const auto& line : juce::StringArray::fromLines (entry.getFile().loadFileAsString()))
            if (line.startsWith ("ERROR"))
                lines.add (line);

    return lines;
}

TEST (PluginHosting, AnInstanceSavedBeforeItIsPreparedGetsItsParametersBack)
{
    const auto errorsBefore = errorLinesOfTheLogs();
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);
    auto& p = *plugin.instance;
    const auto parameters = savedParameters (p);
    ASSERT_FALSE (parameters.empty());

    // A validating host's order: set, save, change, restore, with no prepareToPlay before.
    for (auto* parameter : parameters)
        parameter->setValue (1.0f);

    juce::MemoryBlock state;
    p.getStateInformation (state);

    for (auto* parameter : parameters)
        parameter->setValue (0.0f);

    p.setStateInformation (state.getData(), (int) state.getSize());

    for (auto* parameter : parameters)
        EXPECT_EQ (parameter->getValue(), 1.0f) << parameter->getName (64);

    EXPECT_GT (logFolder().getNumberOfChildFiles (juce::File::findFiles, "*.txt"), 0) << "the restored document logs";
    EXPECT_EQ (errorLinesOfTheLogs(), errorsBefore);
}

TEST (PluginHosting, AStateSavedByTheBuildBeforeLoadsAndLeavesTheParametersAlone)
{
    // The component state Debian's Ardour 7 saved in a session from the build before the
    // parameter's value was kept: a capture track with its settings and no clips, then the
    // wrapper's own bytes.
    juce::MemoryBlock saved;
    ASSERT_TRUE (juce::File (ZERNO_HOST_FIXTURES).getChildFile ("ardour7-state-before-parameter.bin").loadFileAsData (saved));

    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);
    auto& p = *plugin.instance;
    runOnce (p);

    for (auto* parameter : savedParameters (p))
        parameter->setValue (1.0f);

    const auto hostState = asHostState (saved);
    p.setStateInformation (hostState.getData(), (int) hostState.getSize());

    for (auto* parameter : savedParameters (p))
        EXPECT_EQ (parameter->getValue(), 1.0f) << parameter->getName (64);

    // Written back: the same tree with the parameter's value added, then the same block with
    // the track's edit flag (not edited) after its end, then the wrapper's same bytes.
    const auto written = componentStateOf (p);
    const auto textOf = [] (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) strnlen (static_cast<const char*> (block.getData()), block.getSize()));
    };
    const auto rest = [&] (const juce::MemoryBlock& block)
    {
        const auto textBytes = textOf (block).getNumBytesAsUTF8() + 1;
        return juce::MemoryBlock (static_cast<const char*> (block.getData()) + textBytes, block.getSize() - textBytes);
    };

    auto tree = juce::ValueTree::fromXml (textOf (written));
    ASSERT_TRUE (tree.hasProperty ("state_dirty"));
    EXPECT_EQ ((float) tree["state_dirty"], 1.0f);
    tree.removeProperty ("state_dirty", nullptr);
    EXPECT_TRUE (tree.isEquivalentTo (juce::ValueTree::fromXml (textOf (saved))));
    const auto savedRest = rest (saved);
    const auto* savedBytes = static_cast<const char*> (savedRest.getData());
    const std::string_view wrapperMark { "JUCEPrivateData" };
    const auto blockEnd = (size_t) (std::search (savedBytes, savedBytes + savedRest.getSize(), wrapperMark.begin(), wrapperMark.end())
                                    - savedBytes);
    ASSERT_LT (blockEnd, savedRest.getSize());

    juce::MemoryBlock expected (savedBytes, blockEnd);
    expected.append ("\0", 1);
    expected.append (savedBytes + blockEnd, savedRest.getSize() - blockEnd);
    EXPECT_EQ (rest (written), expected);
}

TEST (PluginHosting, SteadyBlocksAllocateNothing)
{
    HostedPlugin plugin;
    ASSERT_NE (plugin.instance, nullptr);

    auto& p = *plugin.instance;
    const auto saved = asHostState (stateWithNotes());
    p.setStateInformation (saved.getData(), (int) saved.getSize());

    testsupport::TransportPlayHead transport;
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

    float loudest = 0.0f;
    support::AllocationCounter count;

    for (int block = 16; block < 816; ++block)
    {
        fillWithSine (buffer, block);
        p.processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
        transport.advance (512);
    }

    count.stop();
    EXPECT_EQ (count.getAllocations(), 0);
    EXPECT_EQ (count.getFrees(), 0);
    EXPECT_GT (loudest, 0.01f) << "notes were playing";

    p.releaseResources();
    p.setPlayHead (nullptr);
}

int main (int argc, char** argv)
{
    // The loaded plug-in writes its settings and logs under HOME.
    testsupport::TemporaryHome home;

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
