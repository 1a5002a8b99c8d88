// The fuzzers' seeds: small inputs made by the project's own writers, each reaching every
// part of its reader: a plug-in state with clips whose notes are partly held back, the
// binary XML state of an instance bound to ARA, one clip's analysis record, ARA archives
// of a whole document and of one modification, and audio files of each form the
// transcription tool reads, with each of the header faults it forgives or refuses.
// The committed seeds (tests/fuzz/seeds/<fuzzer>/) must still be read whole; after a
// change of a format, renew them with
//   ZERNO_FUZZ_SEEDS=tests/fuzz/seeds build/asan/tests/zerno_tests --gtest_filter='FuzzSeeds.*'
// The tool's folder also keeps files other programs make, of faults users met: a joined
// Ogg whose second part has one channel at twice the rate (sox of the piano example, 0.4 s
// of each, cat), and a FLAC with one bit flipped two thirds in (0.8 s at 8 kHz); and ffmpeg's
// encodings of melody.wav in the formats only FFmpeg's libraries read (MP3, AAC in M4A, Opus,
// FLAC in Ogg) and a chain of a Vorbis and an Opus link (cat).
// The folders also keep inputs of faults the fuzzers found, so that they go on reaching
// those branches; the readers' damage tests refuse them (open-character-reference.bin), or
// the state round-trip test saves them again as they were read (shown-note-below-threshold.bin,
// one-clip-named-twice.bin), or the archive's restore keeps the first of a region's entries
// (one-region-named-twice.bin).

#include "plugin/state/AraDocumentArchive.h"

#include "support/TestPaths.h"
#include "support/analysis/ChunkFiles.h"
#include "support/analysis/SyntheticAudioReader.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#if ZERNO_WITH_TRANSCRIBE_TOOL
#include "tools/InputVerdict.h"
#endif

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

#if ZERNO_WITH_TRANSCRIBE_TOOL
/** What the transcription tool makes of an input named "input": its refusal, or the samples
    it analyses and its warnings. */
juce::String toolVerdict (const juce::MemoryBlock& bytes)
{
    return judgeInput (bytes).verdict;
}

struct ToolInputSeed
{
    const char* file;
    juce::MemoryBlock bytes;
    juce::String verdict; // toolVerdict's, * standing for any text
};

/** Short files of each form the tool reads and of each way their headers go wrong: 0.6 s
    at 8 kHz, mono, unless their point is another layout. */
std::vector<ToolInputSeed> transcribeInputSeeds()
{
    using namespace chunkfiles;
    constexpr juce::int64 frames = 4800;
    const auto melody = SyntheticAudioReader::melody (8000.0);
    const auto samples = [&melody] (bool bigEndian) { return pcm16 ([&melody] (juce::int64 i) { return melody (i, 0); }, frames, bigEndian); };
    const auto le = samples (false), be = samples (true);
    const auto fmt = wavFormat (1, 8000, 16);
    const auto comm = [] (juce::uint32 claimed) { return aiffCommon (1, claimed, 16, 8000); };
    const auto encoded = [&melody] (juce::AudioFormat&& format, int count)
    {
        juce::AudioBuffer<float> buffer (1, count);

        for (int i = 0; i < count; ++i)
            buffer.setSample (0, i, melody (i, 0));

        juce::MemoryBlock bytes;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 8000.0, 1, 16, {}, 0));
            EXPECT_NE (writer, nullptr);

            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (buffer, 0, count);
        }

        return bytes;
    };

    auto cutFlac = encoded (juce::FlacAudioFormat(), 2 * frames);
    cutFlac.setSize (cutFlac.getSize() / 2);

    const juce::String holds = "the header of input claims ";
    return {
        { "melody.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le } }), "4800 samples" },
        { "claims-more.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le, 10 * 9600 } }),
          "4800 samples; " + holds + "6.00 s of audio, the file holds 0.60 s: analysing those" },
        { "claims-less.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le, 8800 } }),
          "4400 samples" },
        { "two-data-chunks.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le }, { "data", silence (frames, 2) } }),
          "4800 samples; input holds a second data chunk at byte 9644, which is ignored: analysing the first" },
        { "fmt-after-data.wav", form ("RIFF", "WAVE", { { "data", le }, { "fmt ", fmt } }), "4800 samples" },
        { "claiming.rf64", form ("RF64", "WAVE", { { "ds64", dataSize64 (5'000'000'100, 5'000'000'000, 2'500'000'000) }, { "fmt ", fmt }, { "data", le, 0xffffffffu } }, 0xffffffffu),
          "4800 samples; " + holds + "312500.00 s of audio, the file holds 0.60 s: analysing those" },
        { "comm-after-ssnd.aiff", form ("FORM", "AIFF", { { "SSND", aiffSound (be) }, { "COMM", comm (3600 * 8000) } }),
          "4800 samples; " + holds + "3600.00 s of audio, the file holds 0.60 s: analysing those" },
        { "offset.aiff", form ("FORM", "AIFF", { { "COMM", comm (frames) }, { "SSND", aiffSound (be, 1) } }), "4800 samples" },
        { "comm-size-0.aiff", form ("FORM", "AIFF", { { "COMM", comm (frames), 0 }, { "SSND", aiffSound (be) } }),
          "input is damaged: its Audio IFF (aiff) header cannot be read" },
        { "comm-size-26.aiff", form ("FORM", "AIFF", { { "COMM", comm (frames), 26 }, { "SSND", aiffSound (be) } }),
          "no audio in input" },
        { "wide.wav", form ("RIFF", "WAVE", { { "fmt ", wavFormat (1441, 4, 32) }, { "data", silence (2, 1441 * 4) } }),
          "cannot read input: it has 1441 channels, more than the 64 the tool mixes" },
        { "wide.aiff", form ("FORM", "AIFF", { { "COMM", aiffCommon (2881, 2, 16, 4) }, { "SSND", aiffSound (silence (2, 2881 * 2)) } }),
          "cannot read input: it has 2881 channels, more than the 64 the tool mixes" },
        { "4-hz.wav", form ("RIFF", "WAVE", { { "fmt ", wavFormat (1, 4, 16) }, { "data", le } }),
          "cannot read input: its sample rate is 4 Hz, below the 1000 Hz the tool reads" },
        { "cut.flac", std::move (cutFlac), "* samples; " + holds + "1.20 s of audio, the file holds 0.* s: analysing those" },
        { "melody.ogg", encoded (juce::OggVorbisAudioFormat(), frames), "4864 samples" },
    };
}

/** Files whose headers the tool once misread, each its own row of the tool's tables. */
std::vector<ToolInputSeed> transcribeHeaderEdgeSeeds()
{
    using namespace chunkfiles;
    constexpr juce::int64 frames = 4800;
    const auto melody = SyntheticAudioReader::melody (8000.0);
    const auto le = pcm16 ([&melody] (juce::int64 i) { return melody (i, 0); }, frames, false);
    const auto be = pcm16 ([&melody] (juce::int64 i) { return melody (i, 0); }, frames, true);
    const auto fmt = wavFormat (1, 8000, 16);
    const auto wav = [] (const juce::MemoryBlock& format, const juce::MemoryBlock& samples)
    {
        return form ("RIFF", "WAVE", { { "fmt ", format }, { "data", samples } });
    };

    juce::MemoryBlock oddWithoutPad;
    {
        // A chunk after the data where its pad byte would be.
        juce::MemoryOutputStream out (oddWithoutPad, false);
        out << wav (wavFormat (1, 8000, 8), silence (frames + 1, 1));
        out.write ("LIST", 4);
        out.writeInt (4);
        out.write ("INFO", 4);
    }
    oddWithoutPad.removeSection (oddWithoutPad.getSize() - 13, 1);
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((juce::uint32) oddWithoutPad.getSize() - 8);
    oddWithoutPad.copyFrom (&riffSize, 4, 4);

    std::vector<Chunk> junk { { "fmt ", fmt }, { "data", le } };
    junk.insert (junk.end(), 100, { "JUNK", {} });

    juce::MemoryOutputStream extensibleTail;
    extensibleTail.writeShort (22);
    extensibleTail.writeShort (16);
    extensibleTail.writeInt (3);
    const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    extensibleTail.write (pcm, sizeof (pcm));

    const juce::String holds = "the header of input claims ";
    constexpr auto nearlyAll = ~(juce::uint64) 0 - 19;
    return {
        { "65-bit.wav", wav (wavFormatFields (1, 1500, 8000, 65, 3), silence (1, 5761)), "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "1-bit-32767-channels.wav", wav (wavFormatFields (1, 32767, 8000, 1, 1), silence (1, 16)),
          "cannot read input: it has 32767 channels, more than the 64 the tool mixes" },
        { "widest-frames.wav", wav (wavFormatFields (1, 1440, 8000, 32, 4), silence (2, 5760)), "cannot read input: it has 1440 channels, more than the 64 the tool mixes" },
        { "12-bit.wav", wav (wavFormatFields (1, 1, 8000, 12, 2), le), "4800 samples" },
        { "20-bit.aiff", form ("FORM", "AIFF", { { "COMM", aiffCommon (1, frames, 20, 8000) }, { "SSND", aiffSound (silence (frames, 3)) } }), "4800 samples" },
        { "16-bit-float.wav", wav (wavFormatFields (3, 1, 8000, 16, 2), le), "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "33-bit.aiff", form ("FORM", "AIFF", { { "COMM", aiffCommon (1, 10, 33, 8000) }, { "SSND", aiffSound (silence (10, 5)) } }),
          "input is damaged: its Audio IFF (aiff) header cannot be read" },
        { "empty-data-then-list.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", {} }, { "LIST", le } }),
          "4804 samples; " + holds + "0.00 s of audio, the file holds 0.60 s: analysing those" },
        { "ds64-near-2-64.rf64", form ("RF64", "WAVE", { { "ds64", dataSize64 (4 + 36 + 24 + 8 + (juce::uint64) le.getSize(), nearlyAll, frames) }, { "fmt ", fmt }, { "data", le, 0xffffffffu } }, 0xffffffffu),
          "input is damaged: its WAV / WAVE (Waveform Audio) (wav) header cannot be read" },
        { "two-fmt.wav", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "fmt ", wavFormat (2, 8000, 16) }, { "data", le } }),
          "4800 samples" },
        { "odd-data-without-pad.wav", std::move (oddWithoutPad), "4801 samples" },
        { "extensible-130-channels.wav", wav (wavFormatFields (0xfffe, 132, 8000, 16, 2, extensibleTail.getMemoryBlock()), silence (10, 264)),
          "cannot read input: it has 132 channels, more than the 64 the tool mixes" },
        { "channels-0xdb01.wav", wav (wavFormatFields (1, 0xdb01, 8000, 16, 2), le),
          "cannot read input: it has 56065 channels, more than the 64 the tool mixes" },
        { "junk-chunks.wav", form ("RIFF", "WAVE", junk), "4800 samples" },
        { "sox-piped.aiff", form ("FORM", "AIFF", { { "COMM", aiffCommon (1, 0x7f000000u / 2, 16, 8000) }, { "SSND", aiffSound (be), 8 + 0x7f000000u } }, 0x7f000000u + 46),
          "4800 samples" },
    };
}
#endif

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
        juce::MemoryBlock made;
        std::function<void (const juce::MemoryBlock&)> expectWhole;
    };

    std::vector<Seed> seeds {
        { "plugin_state_fuzzer", "clips-with-held-back-notes.bin", nonAra.state, expectStateWithHeldBackNotes },
        { "plugin_state_fuzzer", "bound-to-ara.bin", ara.boundState, expectBoundState },
        { "pitch_data_record_fuzzer", "held-back-notes.bin", nonAra.record, expectRecordWithHeldBackNotes },
        { "ara_archive_fuzzer", "whole-document.bin", ara.wholeDocument, [] (const auto& bytes) { expectArchive (bytes, 1, 2); } },
        { "ara_archive_fuzzer", "one-modification.bin", ara.oneModification, [] (const auto& bytes) { expectArchive (bytes, 0, 1); } },
    };

#if ZERNO_WITH_TRANSCRIBE_TOOL
    auto toolSeeds = transcribeInputSeeds();

    for (auto& edge : transcribeHeaderEdgeSeeds())
        toolSeeds.push_back (std::move (edge));

    for (auto& input : toolSeeds)
        seeds.push_back ({ "transcribe_input_fuzzer", input.file, std::move (input.bytes),
                           [verdict = input.verdict] (const auto& bytes) { EXPECT_TRUE (toolVerdict (bytes).matchesWildcard (verdict, false)) << toolVerdict (bytes); } });
#endif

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
