// Numbers of a track's settings come back from the host's project: through the ARA archive
// (the group tree) and through the plug-in state outside ARA (the track settings record).
// Both readers must hand the audio thread only finite numbers in the settings' ranges.

#include "model/Identifiers.h"
#include "support/LogCapture.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();

/** The track's profile: its sensitivity (0.3) is NoteStart's default. */
const juce::String profile ("guitar dist");
constexpr float profileSensitivity = 0.3f;

/** A stored value of every numeric setting (as an archive's XML text and as a number) and
    what each setting must read after a restore. */
struct StoredValueCase
{
    const char* text;
    double stored;
    float noteStart, gain, pan;
    bool logged;
};

const StoredValueCase storedValueCases[] {
    { "nan", std::nan (""), profileSensitivity, 1.0f, 0.0f, true },
    { "inf", infinity, profileSensitivity, 1.0f, 0.0f, true },
    { "-inf", -infinity, profileSensitivity, 1.0f, 0.0f, true },
    { "1e30", 1.0e30, 1.0f, 2.0f, 1.0f, false },
    { "-5", -5.0, 0.0f, 0.0f, -1.0f, false },
    { "0.5", 0.5, 0.5f, 0.5f, 0.5f, false },
};

const juce::Identifier* const gains[] { &IDs::AudioPlayVol, &IDs::MidiVol };
const juce::Identifier* const pans[] { &IDs::AudioPlayPan, &IDs::MidiPan };

void expectRestored (PitchModel& model, const juce::String& track, const StoredValueCase& c)
{
    auto name = track;
    const auto index = model.findGroupIndex (name);
    ASSERT_GE (index, 0) << c.text;
    EXPECT_FLOAT_EQ (model.getGroupFloat (index, IDs::NoteStart), c.noteStart) << c.text;

    for (const auto* gain : gains)
        EXPECT_FLOAT_EQ (model.getGroupFloat (index, *gain), c.gain) << c.text << " " << gain->toString();

    for (const auto* pan : pans)
        EXPECT_FLOAT_EQ (model.getGroupFloat (index, *pan), c.pan) << c.text << " " << pan->toString();
}

/** A version-5 archive with document data: the group tree of one track "Bass" whose five
    numeric settings all hold the value as the archive's XML text writes it. */
juce::MemoryBlock archiveWithSettings (const juce::String& value)
{
    juce::ValueTree tree (IDs::PitchViewer);
    juce::ValueTree group (IDs::PitchGroup);
    group.setProperty (IDs::GroupName, "Bass", nullptr);
    group.setProperty (IDs::Profile, profile, nullptr);
    group.setProperty (IDs::PlayAudio, true, nullptr);
    group.setProperty (IDs::PlayMidi, true, nullptr);

    for (const auto* setting : { &IDs::NoteStart, &IDs::AudioPlayVol, &IDs::AudioPlayPan, &IDs::MidiVol, &IDs::MidiPan })
        group.setProperty (*setting, value, nullptr);

    tree.appendChild (group, nullptr);

    juce::MemoryBlock archive;
    juce::MemoryOutputStream out (archive, false);
    out.writeInt (5);
    out.writeInt (1);
    out.writeString (tree.toXmlString());
    out.writeInt64 (0);
    out.flush();
    return archive;
}

juce::AudioBuffer<float> sine (double sampleRate, double seconds)
{
    juce::AudioBuffer<float> audio (1, (int) (sampleRate * seconds));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / sampleRate));

    return audio;
}
} // namespace

TEST (RestoredTrackSettings, AnArchiveGivesThePlayerOnlyFiniteSettingsInTheirRanges)
{
    for (const auto& c : storedValueCases)
    {
        SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
        host.addMusicalContext();
        auto* bass = host.addRegionSequence ("Bass");
        auto* source = host.addAudioSource (sine (48000.0, 1.0), 48000.0);
        host.enableSamplesAccess (source, true);
        auto* region = host.addPlaybackRegion (host.addAudioModification (source), bass, 0.0, 1.0);

        testara::Instance instance;
        ASSERT_TRUE (host.bind (instance, ara::PlugInInstanceRole::playbackRenderer));
        ASSERT_TRUE (host.addToPlaybackRenderer (instance, region));
        host.prepare (instance, 48000.0, 512, 2, true);

        host.archive = archiveWithSettings (c.text);
        host.archiveID = ZernoAraFactory::makeConfiguration().documentArchiveID;

        auto& controller = host.getSpecialisation<ZernoDocumentController>();
        testsupport::LogCapture log;
        EXPECT_TRUE (host.restoreArchive()) << c.text;
        expectRestored (controller.getPitchModel(), "Bass", c);
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), c.logged ? 5 : 0) << c.text;

        // What the host hears: the source at most doubled, never anything else.
        juce::AudioBuffer<float> block (2, 512);
        host.process (instance, block, testara::playingAt (4800));

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (channel), 512);
            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd())) << c.text;
            EXPECT_LE (block.getMagnitude (channel, 0, 512), 1.0f + 1.0e-5f) << c.text;
        }

        host.release (instance);
    }
}

TEST (RestoredTrackSettings, APluginStateGivesThePlayerOnlyFiniteSettingsInTheirRanges)
{
    using namespace testnonara;

    for (const auto& c : storedValueCases)
    {
        PreparedProcessor source;
        source.model().setProfile (source.groupIndex(), profile.toStdString());
        auto saved = stateOf (source.processor);

        // The record ends with NoteStart, three flags and the four gains and pans; the
        // block's last byte, the edit flag, follows it.
        auto* end = static_cast<char*> (saved.getData()) + saved.getSize() - 1;
        const auto stored = (float) c.stored;

        for (auto* at : { end - 23, end - 16, end - 12, end - 8, end - 4 })
            std::memcpy (at, &stored, sizeof (stored));

        ZernoPluginProcessor restored;
        restored.prepareToPlay (48000.0, 512);
        testsupport::LogCapture log;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_NE (restored.getNonAraGlobalState(), nullptr);
        expectRestored (restored.getNonAraGlobalState()->getPitchModel(), "Capture", c);
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), c.logged ? 5 : 0) << c.text;
    }
}
