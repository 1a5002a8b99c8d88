// How the ARA document controller keeps the pitch model's tracks and layers in step with
// the host's region sequences and playback regions, through the host's ordinary edits.

#include "model/Identifiers.h"
#include "support/MessageLoop.h"
#include "support/analysis/NoteListFixtures.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

using namespace testara;

namespace
{
/** A document without an open editor (so nothing is analysed) over one silent source
    whose modification has the persistent ID "m-7". */
struct Document
{
    Document()
    {
        host.addMusicalContext();
        juce::AudioBuffer<float> silence (1, 48000 * 8);
        silence.clear();
        source = host.addAudioSource (std::move (silence), 48000.0);
        modification = host.addAudioModification (source, { {}, "m-7" });
    }

    ZernoDocumentController& controller() { return host.getSpecialisation<ZernoDocumentController>(); }
    PitchModel& model() { return controller().getPitchModel(); }

    int groupIndex (const juce::String& track)
    {
        auto name = track;
        return model().findGroupIndex (name);
    }

    std::vector<juce::String> groupNames()
    {
        std::vector<juce::String> names;

        for (int i = 0; i < model().getNumGroups(); ++i)
            names.push_back (model().getGroupName (i));

        return names;
    }

    /** Stores an analysis for the region's layer, with the given playback window. */
    void storeLayer (ara::ARAPlaybackRegion* region, const juce::String& track, double playbackStart, double playbackEnd)
    {
        controller().storeRegionNoteLayer (controller().getRegionKey (region), track,
                                           makeResult ({ { 0.1f, 0.2f, 60 } }, playbackStart, 0.0, playbackEnd - playbackStart));
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ara::ARAAudioSource* source {};
    ara::ARAAudioModification* modification {};
};
} // namespace

TEST (ZernoDocumentControllerTracks, ARegionThatLeavesItsSequenceLosesItsKeyAlsoWhenItsLayerStaysForAnother)
{
    Document doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    // Two regions of one modification starting in the same hundredth share key and layer;
    // the layer is the longer one's.
    auto* shorter = doc.host.addPlaybackRegion (doc.modification, bass, 1.0, 2.0);
    auto* longer = doc.host.addPlaybackRegion (doc.modification, bass, 1.004, 3.0);
    ASSERT_EQ (doc.controller().getRegionKey (shorter), "m-7~1.00");
    ASSERT_EQ (doc.controller().getRegionKey (longer), "m-7~1.00");
    doc.storeLayer (longer, "Bass", 1.004, 4.004);

    // The shorter region leaves every sequence: the layer stays for the longer one, the
    // shorter one's key goes.
    doc.host.updatePlaybackRegion (shorter, [] (auto& p) { p.regionSequence = nullptr; });
    EXPECT_NE (doc.model().getLayer ("Bass|m-7~1.00"), nullptr);
    EXPECT_EQ (doc.controller().getRegionKey (shorter), "");

    // Moved while outside and put back, it gets the key of where it is now.
    doc.host.updatePlaybackRegion (shorter, [] (auto& p) { p.startInPlaybackTime = 5.0; });
    doc.host.updatePlaybackRegion (shorter, [bass] (auto& p) { p.regionSequence = bass; });
    EXPECT_EQ (doc.controller().getRegionKey (shorter), "m-7~5.00");
    EXPECT_EQ (doc.controller().getRegionKey (longer), "m-7~1.00");
}

TEST (ZernoDocumentControllerTracks, ATrackSharedByTwoSequencesKeepsItsGroupAndSettingsUntilTheLastOneGoes)
{
    Document doc;
    auto* first = doc.host.addRegionSequence ("Bass");
    auto* second = doc.host.addRegionSequence ("Bass");
    ASSERT_EQ (doc.groupNames(), std::vector<juce::String> { "Bass" });
    doc.model().setMidiVol (doc.groupIndex ("Bass"), 0.5f);

    doc.host.removeRegionSequence (first);
    ASSERT_GE (doc.groupIndex ("Bass"), 0) << "the other sequence still has the track";
    EXPECT_FLOAT_EQ (doc.model().getGroupFloat (doc.groupIndex ("Bass"), IDs::MidiVol), 0.5f);

    doc.host.removeRegionSequence (second);
    EXPECT_TRUE (doc.groupNames().empty());
}

TEST (ZernoDocumentControllerTracks, RenamingATrackOntoAnExistingOneJoinsItsLayersToThatGroup)
{
    Document doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    auto* keys = doc.host.addRegionSequence ("Keys");
    auto* bassRegion = doc.host.addPlaybackRegion (doc.modification, bass, 1.0, 1.0);
    auto* keysRegion = doc.host.addPlaybackRegion (doc.modification, keys, 3.0, 1.0);
    doc.storeLayer (bassRegion, "Bass", 1.0, 2.0);
    doc.storeLayer (keysRegion, "Keys", 3.0, 4.0);
    doc.model().setMidiVol (doc.groupIndex ("Keys"), 0.5f);

    doc.host.updateRegionSequence (bass, [] (auto& p) { p.name = juce::String ("Keys"); });

    // One group of that name, with its own settings, holding both regions' layers.
    EXPECT_EQ (doc.groupNames(), std::vector<juce::String> { "Keys" });
    EXPECT_FLOAT_EQ (doc.model().getGroupFloat (doc.groupIndex ("Keys"), IDs::MidiVol), 0.5f);
    EXPECT_NE (doc.model().getLayer ("Keys|m-7~1.00"), nullptr);
    EXPECT_NE (doc.model().getLayer ("Keys|m-7~3.00"), nullptr);
    EXPECT_EQ (doc.model().getLayer ("Bass|m-7~1.00"), nullptr);
    EXPECT_EQ (doc.controller().getRegionGroupKey (bassRegion), "Keys|m-7~1.00");
}

TEST (ZernoDocumentControllerTracks, ARegionColourReachesTheModelAfterTheHostsCallAndNeverAfterTheDocumentIsGone)
{
    const auto blue = ara::ARAColor { 0.0f, 0.5f, 1.0f };
    const auto setBlue = [blue] (auto& p) { p.color = std::optional<ara::ARAColor> (blue); };

    {
        Document doc;
        auto* region = doc.host.addPlaybackRegion (doc.modification, doc.host.addRegionSequence ("Bass"), 1.0, 1.0);
        doc.storeLayer (region, "Bass", 1.0, 2.0);
        const auto colourBefore = doc.model().getLayer ("Bass|m-7~1.00")->colour;

        doc.host.updatePlaybackRegion (region, setBlue);
        EXPECT_EQ (doc.model().getLayer ("Bass|m-7~1.00")->colour, colourBefore) << "not inside the host's call";
        support::pumpMessagesFor (50);
        EXPECT_EQ ((juce::uint32) doc.model().getLayer ("Bass|m-7~1.00")->colour, blue.toColour().getARGB());
    }

    // The document closes before the message arrives: the message finds nothing to change.
    {
        Document doc;
        auto* region = doc.host.addPlaybackRegion (doc.modification, doc.host.addRegionSequence ("Bass"), 1.0, 1.0);
        doc.storeLayer (region, "Bass", 1.0, 2.0);
        doc.host.updatePlaybackRegion (region, setBlue);
        doc.host.updateRegionSequence (region->getRegionSequence(), setBlue);
    }

    support::pumpMessagesFor (50);
}

TEST (ZernoDocumentControllerTracks, RemovingTheKeyboardsSequenceSilencesTheKeyboardAndForgetsTheSequence)
{
    Document doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    auto* keys = doc.host.addRegionSequence ("Keys");
    auto& keyboard = doc.controller().getKeyboardState();

    doc.controller().selectKeyboardRegionSequence ("Bass");
    EXPECT_EQ (doc.controller().getKeyboardRegionSequence().load(), bass);
    keyboard.noteOn (1, 60, 0.8f);

    // Another sequence going changes nothing.
    doc.host.removeRegionSequence (keys);
    EXPECT_EQ (doc.controller().getKeyboardRegionSequence().load(), bass);
    EXPECT_TRUE (keyboard.isNoteOn (1, 60));

    doc.host.removeRegionSequence (bass);
    EXPECT_EQ (doc.controller().getKeyboardRegionSequence().load(), nullptr);
    EXPECT_FALSE (keyboard.isNoteOn (1, 60));
}
