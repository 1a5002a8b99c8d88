/*
 * A simulated ARA host drives a recording document controller whose store and restore hooks are
 * lambdas set by each test. The fixture's default store writes an int, a string and an int64, then
 * reports archiving progress of 0.5 and 1.0. Tests store an archive and restore it, checking byte
 * counts and stream positions, that filters arrive by identity, injected write and read faults,
 * truncation, and which archive IDs are accepted. A final test maps content-type bit masks to
 * content types.
 */
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gtest/gtest.h>

using namespace ara;

namespace
{
struct Archives : public ::testing::Test
{
    Archives()
    {
        // Records the filter pointer so tests can check it is the host's own object.
        spec().store = [this] (ARAOutputStream& out, const ARAStoreObjectsFilter* filter)
        {
            storedWithFilter = filter;
            // The && chain stops at the first failed write, so later values are not written.
            auto ok = out.writeInt (5) && out.writeString ("group tree") && out.writeInt64 (-1);
            getDocumentController()->notifyArchivingProgress (0.5f);
            getDocumentController()->notifyArchivingProgress (1.0f);
            return ok;
        };
    }

    RecordingDocumentController& spec() { return host.getSpecialisation<RecordingDocumentController>(); }
    DocumentController* getDocumentController() { return host.getDocumentController(); }

    // Declared before host, so it is built first; host is constructed from it.
    PlugInEntry entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    const ARAStoreObjectsFilter* storedWithFilter = nullptr;
};
} // namespace

TEST_F (Archives, WhatIsWrittenReadsBackWithItsLengthAndPositions)
{
    ASSERT_TRUE (host.storeArchive());
    // 4 bytes for the int, 11 for the ten-character string and 8 for the int64.
    EXPECT_EQ (host.archive.getSize(), 4u + 11u + 8u);
    EXPECT_EQ (host.records.archivingProgress, (std::vector<float> { 0.5f, 1.0f }));
    EXPECT_EQ (host.archiveID, "test.archive.2");

    spec().restore = [] (ARAInputStream& in, const ARARestoreObjectsFilter*)
    {
        EXPECT_EQ (in.getTotalLength(), 23);
        EXPECT_EQ (in.readInt(), 5);
        EXPECT_EQ (in.readString(), "group tree");
        EXPECT_FALSE (in.isExhausted());
        EXPECT_EQ (in.readInt64(), -1);
        EXPECT_TRUE (in.isExhausted());
        EXPECT_FALSE (in.failed());

        // A position past the end still returns true, but it is clamped to the total length of 23.
        EXPECT_TRUE (in.setPosition (100));
        EXPECT_EQ (in.getPosition(), 23);
        // Byte 4 is where the string begins, right after the int.
        EXPECT_TRUE (in.setPosition (4));
        EXPECT_EQ (in.readString(), "group tree");
        return true;
    };

    EXPECT_TRUE (host.restoreArchive());
}

TEST_F (Archives, FiltersReachThePlugInAsTheHostGaveThem)
{
    auto* modification = host.addAudioModification (host.addAudioSource (juce::AudioBuffer<float> (1, 10), 48000.0));
    // False leaves document data out; only the listed modification is to be stored.
    const ARAStoreObjectsFilter partial (false, { modification });
    ASSERT_TRUE (host.storeArchive (&partial));
    // Compared by address: the plug-in receives the host's own filter object.
    ASSERT_EQ (storedWithFilter, &partial);
    EXPECT_FALSE (storedWithFilter->shouldStoreDocumentData());
    EXPECT_EQ (storedWithFilter->getAudioModificationsToStore().front(), modification);

    const ARARestoreObjectsFilter withoutDocument (false);
    const ARARestoreObjectsFilter* seen = nullptr;
    spec().restore = [&] (ARAInputStream&, const ARARestoreObjectsFilter* filter) { seen = filter; return true; };
    EXPECT_TRUE (host.restoreArchive (&withoutDocument));
    ASSERT_EQ (seen, &withoutDocument);
    EXPECT_FALSE (seen->shouldRestoreDocumentData());
}

TEST_F (Archives, AFailedWriteEndsTheStoreWithFalse)
{
    struct Case { const char* description; SimulatedArchiveFaults faults; juce::int64 bytesKept; };
    // In the second case the int ends at byte 4 and the string would end at byte 15, past 10. That
    // write fails, the && chain stops and the position stays at 4.
    const Case cases[] = {
        { "every write fails", { false, -1, true, -1 }, 0 },
        { "writes past byte 10 fail", { false, -1, false, 10 }, 4 },
    };

    for (const auto& c : cases)
    {
        host.archiveFaults = c.faults;
        juce::int64 positionAfterFailure = -1;
        spec().store = [&] (ARAOutputStream& out, const ARAStoreObjectsFilter*)
        {
            const auto ok = out.writeInt (5) && out.writeString ("group tree") && out.writeInt64 (0);
            positionAfterFailure = out.getPosition();
            // The stream stays marked as failed after a failed write.
            EXPECT_TRUE (out.failed());
            return ok;
        };

        EXPECT_FALSE (host.storeArchive()) << c.description;
        EXPECT_EQ (positionAfterFailure, c.bytesKept) << c.description;
    }

    // A plug-in that ignores a failed write is still not believed.
    host.archiveFaults = { false, -1, true, -1 };
    spec().store = [] (ARAOutputStream& out, const ARAStoreObjectsFilter*) { out.writeInt (1); return true; };
    // The store returns true, but the failed write still makes the host report failure.
    EXPECT_FALSE (host.storeArchive());
}

TEST_F (Archives, ReadFailuresAndTruncationAreVisibleToTheReader)
{
    ASSERT_TRUE (host.storeArchive());

    // Six bytes keep the 4-byte int and 2 bytes of the string.
    host.archiveFaults.truncateTo = 6;
    spec().restore = [] (ARAInputStream& in, const ARARestoreObjectsFilter*)
    {
        EXPECT_EQ (in.getTotalLength(), 6);
        EXPECT_EQ (in.readInt(), 5);
        char rest[8] {};
        // A short read returns the count it actually got, 2, and reading at the end is not counted
        // as failure.
        EXPECT_EQ (in.read (rest, 8), 2);
        EXPECT_TRUE (in.isExhausted());
        EXPECT_EQ (in.read (rest, 8), 0);
        EXPECT_FALSE (in.failed());
        return true;
    };
    EXPECT_TRUE (host.restoreArchive());

    // Here every read fails: it returns 0, zeroes the buffer, leaves the position at 0 and marks
    // the stream failed.
    host.archiveFaults = { true, -1, false, -1 };
    spec().restore = [] (ARAInputStream& in, const ARARestoreObjectsFilter*)
    {
        char bytes[4] = { 1, 2, 3, 4 };
        EXPECT_EQ (in.read (bytes, 4), 0);
        EXPECT_TRUE (in.failed());
        EXPECT_EQ (bytes[0], 0);
        EXPECT_EQ (in.getPosition(), 0);
        return false;
    };
    EXPECT_FALSE (host.restoreArchive());
}

TEST_F (Archives, ArchivesOfAnUnknownKindAreRefused)
{
    ASSERT_TRUE (host.storeArchive());
    auto restoreCalls = 0;
    spec().restore = [&] (ARAInputStream&, const ARARestoreObjectsFilter*) { ++restoreCalls; return true; };

    // An archive ID with a different number under the same test.archive prefix still restores,
    // while other.archive is refused before the restore hook runs.
    host.archiveID = "test.archive.1";
    EXPECT_TRUE (host.restoreArchive());
    host.archiveID = "other.archive";
    EXPECT_FALSE (host.restoreArchive());
    EXPECT_EQ (restoreCalls, 1);
}

TEST (FactoryConfiguration, ContentTypeMasksIndexTheFrameworkTable)
{
    // Each set bit selects one content type, listed in bit order: bit 0 is notes, and 0b110010
    // sets bits 1, 4 and 5.
    EXPECT_EQ (ARAFactoryConfiguration::contentTypesForMask (1), std::vector<ARAContentType> { ARAContentType::notes });
    EXPECT_EQ (ARAFactoryConfiguration::contentTypesForMask (0b110010),
               (std::vector<ARAContentType> { ARAContentType::tempoEntries, ARAContentType::keySignatures, ARAContentType::sheetChords }));
}
