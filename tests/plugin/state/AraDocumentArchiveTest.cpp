#include "plugin/state/AraDocumentArchive.h"
#include "plugin/state/PitchDataRecord.h"

#include "support/LogCapture.h"
#include "support/TestPaths.h"
#include "support/plugin/AraArchiveBytes.h"

#include <gtest/gtest.h>

namespace
{
/** An archive of the given version: optional document block, one modification with one
    region per pitch, each with a key of its own. */
juce::MemoryBlock makeArchive (int version, bool documentBlock, const std::vector<int>& pitches, juce::int64 claimedModifications = 1)
{
    std::vector<testara::ArchivedRegion> regions;

    for (const auto pitch : pitches)
        regions.push_back ({ "modification-1~" + juce::String (pitch) + ".00", "Bass|DI", pitch });

    return testara::archiveOf (version, documentBlock, regions, claimedModifications);
}

struct Read
{
    bool complete = false;
    int trees = 0;
    std::vector<AraDocumentArchive::RegionRecord> regions;
    std::vector<float> progress;
};

Read readArchive (const juce::MemoryBlock& archive, bool documentData = true)
{
    Read read;
    juce::MemoryInputStream input (archive, false);
    AraDocumentArchive::ReadCallbacks callbacks;
    callbacks.groupTree = [&] (const juce::ValueTree&) { ++read.trees; };
    callbacks.region = [&] (AraDocumentArchive::RegionRecord region) { read.regions.push_back (std::move (region)); };
    callbacks.progress = [&] (float value) { read.progress.push_back (value); };
    read.complete = AraDocumentArchive::read (input, documentData, callbacks);
    return read;
}
} // namespace

TEST (AraDocumentArchive, ReadsEveryKnownVersionWithItsOwnLayout)
{
    struct Case { int version; bool documentBlock; bool readDocumentData; int trees; };

    for (const auto& c : { Case { 1, false, true, 0 }, Case { 2, false, true, 0 }, Case { 3, true, false, 1 }, Case { 4, true, true, 1 },
                           Case { 5, true, true, 1 }, Case { 5, false, true, 0 },
                           // A block written by a whole-document store is stepped over by a partial restore.
                           Case { 5, true, false, 0 } })
    {
        const auto read = readArchive (makeArchive (c.version, c.documentBlock, { 40, 52 }), c.readDocumentData);
        EXPECT_TRUE (read.complete) << c.version;
        EXPECT_EQ (read.trees, c.trees) << c.version;
        ASSERT_EQ (read.regions.size(), 2u) << c.version;
        EXPECT_EQ (read.regions[1].regionKey, "modification-1~52.00");
        EXPECT_EQ (read.regions[1].sequenceName, "Bass|DI");
        ASSERT_NE (read.regions[1].record->notes, nullptr);
        EXPECT_EQ (read.regions[1].record->notes->byStart.front()->pitch, 52);
        EXPECT_EQ (read.progress, std::vector<float> { 0.0f });
    }
}

TEST (AraDocumentArchive, RefusesUnknownVersionsCutArchivesAndImpossibleCountsKeepingWhatCameBefore)
{
    for (const auto version : { 0, 6, -1 })
        EXPECT_FALSE (readArchive (makeArchive (version, false, { 40 })).complete) << version;

    const auto whole = makeArchive (5, true, { 40, 52 });
    const auto read = readArchive (juce::MemoryBlock (whole.getData(), whole.getSize() - 5));
    EXPECT_FALSE (read.complete);
    EXPECT_EQ (read.regions.size(), 1u) << "the first region's record came before the cut";
    EXPECT_EQ (read.trees, 1);

    EXPECT_FALSE (readArchive (makeArchive (5, false, { 40 }, 1'000'000'000'000)).complete);
    EXPECT_FALSE (readArchive (juce::MemoryBlock ("\x05\x00", 2)).complete);

    // A record claiming a matrix of no rows and 2^31 - 1 columns is read at once, without
    // a buffer of that many columns.
    juce::MemoryOutputStream wide;
    wide.writeInt (5);
    wide.writeInt64 (1);
    wide.writeString ("modification-1");
    wide.writeString ("source-1");
    wide.writeInt (1);
    wide.writeString ("region");
    wide.writeString ("modification-1~0.00");
    wide.writeString ("Bass");
    wide.writeInt (1);
    wide.writeString ("note");
    wide.writeInt (0);
    wide.writeInt (0x7fffffff);
    writeNoteList (wide, nullptr);
    writeNoteList (wide, nullptr);
    wide.writeFloat (0.5f);
    for (int i = 0; i < 4; ++i)
        wide.writeDouble (0.0);
    wide.writeFloat (440.0f);
    wide.writeInt (0);
    wide.writeInt (-1);
    const auto wideRead = readArchive (wide.getMemoryBlock());
    EXPECT_TRUE (wideRead.complete);
    EXPECT_EQ (wideRead.regions.size(), 1u);

    // A group tree that is not the model's is not handed over; the records still are.
    juce::MemoryOutputStream out;
    out.writeInt (4);
    out.writeString ("<?xml version=\"1.0\"?><Something/>");
    out.writeInt64 (0);
    const auto wrongTree = readArchive (out.getMemoryBlock());
    EXPECT_TRUE (wrongTree.complete);
    EXPECT_EQ (wrongTree.trees, 0);

    // Nor is one whose text is not UTF-8 (the XML parser would read past its end).
    juce::MemoryOutputStream badText;
    badText.writeInt (4);
    badText.write ("<?xml version=\"1.0\"?><PitchViewer a=\"\xf4\xbf\"/>", 42);
    badText.writeByte (0);
    badText.writeInt64 (0);
    const auto notUtf8 = readArchive (badText.getMemoryBlock());
    EXPECT_TRUE (notUtf8.complete);
    EXPECT_EQ (notUtf8.trees, 0);

    // Nor one with a processing instruction inside an element (the parser would loop).
    juce::MemoryOutputStream looping;
    looping.writeInt (4);
    looping.writeString ("<?xml version=\"1.0\"?><PitchViewer>x<?y?>z</PitchViewer>");
    looping.writeInt64 (0);
    EXPECT_EQ (readArchive (looping.getMemoryBlock()).trees, 0);

    // Nor one ending in a character reference without its ';' (the parser would read past
    // the text's end); the fuzzers keep this input among their seeds.
    juce::MemoryBlock openReference;
    ASSERT_TRUE (testsupport::sourceDirectory().getChildFile ("tests/fuzz/seeds/ara_archive_fuzzer/open-character-reference.bin")
                     .loadFileAsData (openReference));
    testsupport::LogCapture log;
    const auto unclosed = readArchive (openReference);
    EXPECT_TRUE (unclosed.complete);
    EXPECT_EQ (unclosed.trees, 0);
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1);

    // Nor one with an entity the parser does not know: it would parse the entity's name as
    // XML, where "&#x" stands open at the end of that string. The regions after it still load.
    {
        juce::MemoryOutputStream unknownEntity;
        unknownEntity.writeInt (5);
        unknownEntity.writeInt (1);
        unknownEntity.writeString ("<?xml version=\"1.0\"?><PitchViewer>&<w>&#x;</PitchViewer>");
        const auto withRegion = makeArchive (5, false, { 40 });
        unknownEntity.write (static_cast<const char*> (withRegion.getData()) + 4, withRegion.getSize() - 4);
        testsupport::LogCapture entityLog;
        const auto unknown = readArchive (unknownEntity.getMemoryBlock());
        EXPECT_TRUE (unknown.complete);
        EXPECT_EQ (unknown.trees, 0);
        EXPECT_EQ (unknown.regions.size(), 1u);
        EXPECT_EQ (entityLog.linesStartingWith ("ERROR").size(), 1);
    }
}
