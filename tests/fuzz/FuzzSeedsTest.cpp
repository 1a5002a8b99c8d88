// The fuzzers' seeds: small inputs made by the project's own writers, each reaching every
// part of its reader: a plug-in state with clips whose notes are partly held back, the
// binary XML state of an instance bound to ARA, one clip's analysis record, and ARA
// archives of a whole document and of one modification.
// The committed seeds (tests/fuzz/seeds/<fuzzer>/) must still be read whole; after a
// change of a format, renew them with
//   ZERNO_FUZZ_SEEDS=tests/fuzz/seeds build/asan/tests/zerno_tests --gtest_filter='FuzzSeeds.*'
// The folders also keep inputs of faults the fuzzers found, so that they go on reaching
// those branches; the readers' damage tests refuse them (open-character-reference.bin), or
// the state round-trip test saves them again as they were read (shown-note-below-threshold.bin).

#include "plugin/state/AraDocumentArchive.h"

#include "support/TestPaths.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
using namespace testnonara;
using testnotes::noteAt;

/** A clip's analysis of three notes: one shown, one too weak for the track's sensitivity
    and one past the clip's end, which the filters hold back once it is stored. */
std::shared_ptr<Results> resultsWithHeldBackNotes (double start)
{
    auto results = clipResults (start, 1.0, { noteAt (0.1f, 0.4f, 60), noteAt (0.2f, 0.5f, 64), noteAt (1.5f, 1.8f, 67) });

    for (const auto& note : results->notes->byStart)
        if (note->pitch == 64)
            note->strength = 0.01f;

    return results;
}

bool hasShownAndHeldBackNotes (const Results& results)
{
    return ! results.notes->byStart.empty() && results.parkedNotes != nullptr && ! results.parkedNotes->byStart.empty();
}

struct NonAraSeeds
{
    juce::MemoryBlock state, record;
};

/** The track "Capture" with two such clips, and the record of the first. */
NonAraSeeds nonAraSeeds()
{
    PreparedProcessor source;

    for (const auto& [name, start] : { std::pair { "a.wav", 0.0 }, std::pair { "b.wav", 2.0 } })
    {
        source.state().storeClipResults (name, "Capture", resultsWithHeldBackNotes (start));
        source.state().addClip ("Capture", name, start, 1.0);
    }

    NonAraSeeds seeds;
    seeds.state = stateOf (source.processor);
    juce::MemoryOutputStream record (seeds.record, false);
    writePitchDataRecord (record, source.model().getLayer ("Capture|a.wav"));
    return seeds;
}

struct AraSeeds
{
    juce::MemoryBlock wholeDocument, oneModification, boundState;
};

// A track name the XML writer escapes in every way it knows.
const auto editedTrackName = juce::String::fromUTF8 ("Bass & <Keys> \"Gr\xc3\xb6\xc3\x9f" "e\"");

/** Two tracks over two modifications of one silent source, each region with such an
    analysis; no editor is open, so nothing is analysed. */
AraSeeds araSeeds()
{
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    auto& controller = host.getSpecialisation<ZernoDocumentController>();
    host.addMusicalContext();
    juce::AudioBuffer<float> silence (1, 48000 * 4);
    silence.clear();
    auto* source = host.addAudioSource (std::move (silence), 48000.0);
    ara::ARAAudioModification* last = nullptr;

    for (const auto& [track, start] : { std::pair { "Bass", 0.0 }, std::pair { "Keys", 2.0 } })
    {
        last = host.addAudioModification (source);
        auto* region = host.addPlaybackRegion (last, host.addRegionSequence (track), start, 1.0);
        controller.storeRegionNoteLayer (controller.getRegionKey (region), track, resultsWithHeldBackNotes (start));
    }

    AraSeeds seeds;
    host.storeArchive();
    seeds.wholeDocument = host.archive;
    const ara::ARAStoreObjectsFilter oneModification (false, { last });
    host.storeArchive (&oneModification);
    seeds.oneModification = host.archive;

    // What an editor stores in the instance's "ui" tree.
    ZernoPluginProcessor bound;
    EXPECT_TRUE (host.bind (bound));
    bound.getUiState().setProperty ("editorWidth", 1234, nullptr);
    bound.getUiState().setProperty ("editingTrack", editedTrackName, nullptr);
    bound.getStateInformation (seeds.boundState);
    return seeds;
}

void expectStateWithHeldBackNotes (const juce::MemoryBlock& bytes)
{
    ZernoPluginProcessor restored;
    restored.setStateInformation (bytes.getData(), (int) bytes.getSize());
    auto* state = restored.getNonAraGlobalState();
    ASSERT_NE (state, nullptr);
    const auto keys = state->getClipKeys ("Capture");
    EXPECT_EQ (keys, (std::vector<juce::String> { "Capture|a.wav", "Capture|b.wav" }));

    for (const auto& key : keys)
    {
        const auto layer = state->getPitchModel().getLayer (key);
        ASSERT_NE (layer, nullptr) << key;
        EXPECT_TRUE (hasShownAndHeldBackNotes (*layer)) << key;
    }
}

void expectBoundState (const juce::MemoryBlock& bytes)
{
    ASSERT_GE (bytes.getSize(), 4u);
    ASSERT_EQ (std::memcmp (bytes.getData(), "VC2!", 4), 0) << "the framework's binary XML";
    ZernoPluginProcessor restored;
    restored.setStateInformation (bytes.getData(), (int) bytes.getSize());
    EXPECT_EQ ((int) restored.getUiState()["editorWidth"], 1234);
    EXPECT_EQ (restored.getUiState()["editingTrack"].toString(), editedTrackName);
}

void expectRecordWithHeldBackNotes (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    const auto record = readPitchDataRecord (in, pitchDataByteMatrixVersion);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->activations.count ("note"), 1u);
    EXPECT_TRUE (hasShownAndHeldBackNotes (*record));
}

void expectArchive (const juce::MemoryBlock& bytes, int trees, int regions)
{
    juce::MemoryInputStream in (bytes, false);
    int treesRead = 0, regionsRead = 0;
    AraDocumentArchive::ReadCallbacks callbacks;
    callbacks.groupTree = [&] (const juce::ValueTree& tree) { treesRead += tree.getNumChildren() == 2 ? 1 : 0; };
    callbacks.region = [&] (AraDocumentArchive::RegionRecord region) { regionsRead += hasShownAndHeldBackNotes (*region.record) ? 1 : 0; };
    EXPECT_TRUE (AraDocumentArchive::read (in, true, callbacks));
    EXPECT_EQ (treesRead, trees);
    EXPECT_EQ (regionsRead, regions);
}
} // namespace

TEST (FuzzSeeds, TheProjectsSeedsAndTheCommittedOnesReachEveryPartOfTheirReaders)
{
    const auto nonAra = nonAraSeeds();
    const auto ara = araSeeds();

    struct Seed
    {
        const char* fuzzer;
        const char* file;
        const juce::MemoryBlock& made;
        std::function<void (const juce::MemoryBlock&)> expectWhole;
    };

    const Seed seeds[] = {
        { "plugin_state_fuzzer", "clips-with-held-back-notes.bin", nonAra.state, expectStateWithHeldBackNotes },
        { "plugin_state_fuzzer", "bound-to-ara.bin", ara.boundState, expectBoundState },
        { "pitch_data_record_fuzzer", "held-back-notes.bin", nonAra.record, expectRecordWithHeldBackNotes },
        { "ara_archive_fuzzer", "whole-document.bin", ara.wholeDocument, [] (const auto& bytes) { expectArchive (bytes, 1, 2); } },
        { "ara_archive_fuzzer", "one-modification.bin", ara.oneModification, [] (const auto& bytes) { expectArchive (bytes, 0, 1); } },
    };

    const auto* renewIn = std::getenv ("ZERNO_FUZZ_SEEDS");

    for (const auto& seed : seeds)
    {
        SCOPED_TRACE (juce::String (seed.fuzzer) + "/" + seed.file);
        seed.expectWhole (seed.made);
        const auto path = juce::String (seed.fuzzer) + "/" + seed.file;

        if (renewIn != nullptr)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (renewIn).getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (seed.made.getData(), seed.made.getSize()));
        }

        juce::MemoryBlock committed;
        ASSERT_TRUE (testsupport::sourceDirectory().getChildFile ("tests/fuzz/seeds").getChildFile (path).loadFileAsData (committed));
        seed.expectWhole (committed);
    }
}
