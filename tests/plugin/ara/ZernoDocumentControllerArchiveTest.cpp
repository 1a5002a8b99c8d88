/*
 * Tests how the document controller restores the region entries of its ARA archive. A region key
 * repeated on one track keeps its first entry and logs one ERROR line. The same key on another
 * track is kept. Two regions that share a layer are written as one entry and read back without a
 * complaint. prepareRestore hands a host bytes under the plug-in's current archive identifier, and
 * regionEntriesIn reads an archive and counts only its region records.
 */
#include "plugin/state/AraDocumentArchive.h"

#include "support/LogCapture.h"
#include "support/NoteFixtures.h"
#include "support/plugin/AraArchiveBytes.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

namespace
{
// One modification whose two region entries both name "modification-1~0.00" on the track
// "Bass": the first with a note at pitch 40 and a source of 0-2 s, the second with one at
// pitch 52 and a source of 0-5 s.
const char* const regionNamedTwice = "tests/fuzz/seeds/ara_archive_fuzzer/one-region-named-twice.bin";

// Sets the bytes and the identifier the plug-in's own configuration writes, so each restore reads
// the archive as one the plug-in stored itself.
void prepareRestore (SimulatedAraHost& host, const juce::MemoryBlock& archive)
{
    host.archive = archive;
    host.archiveID = ZernoAraFactory::makeConfiguration().documentArchiveID;
}

// Only the region callback is set, so other records are read but not counted. A failed read fails
// the calling test, yet the count reached so far is still returned.
int regionEntriesIn (const juce::MemoryBlock& archive)
{
    juce::MemoryInputStream input (archive, false);
    AraDocumentArchive::ReadCallbacks callbacks;
    int entries = 0;
    callbacks.region = [&] (AraDocumentArchive::RegionRecord) { ++entries; };
    EXPECT_TRUE (AraDocumentArchive::read (input, true, callbacks));
    return entries;
}
} // namespace

TEST (ZernoDocumentControllerArchive, AnArchiveNamingARegionTwiceIsRestoredFromItsFirstEntry)
{
    juce::MemoryBlock archive;
    // The archive is a fuzz seed under the source tree, so a missing file stops the test here
    // instead of restoring empty bytes.
    ASSERT_TRUE (testsupport::sourceDirectory().getChildFile (regionNamedTwice).loadFileAsData (archive));

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    prepareRestore (host, archive);
    const testsupport::LogCapture log; // after the controller's own log opened
    EXPECT_TRUE (host.restoreArchive()) << "nothing of the archive is lost: the host hears of no damage";

    // Layer keys join the track name and the region key with a "|".
    const auto layer = host.getSpecialisation<ZernoDocumentController>().getPitchModel().getLayer ("Bass|modification-1~0.00");
    ASSERT_NE (layer, nullptr);
    // 2.0 rather than 5.0 shows that the second entry's source range did not replace the first.
    EXPECT_EQ (layer->sourceEnd, 2.0) << "the first entry's source range";
    ASSERT_EQ (layer->notes->byStart.size(), 1u);
    EXPECT_EQ (layer->notes->byStart.front()->pitch, 40);
    EXPECT_EQ (log.linesStartingWith ("ERROR").joinIntoString ("\n"),
               juce::String ("ERROR Reading ARA saved data: region \"modification-1~0.00\" of track \"Bass\" ignored, the archive names it before"));
}

TEST (ZernoDocumentControllerArchive, OnlyAKeyNamedAgainOnTheSameTrackIsIgnored)
{
    // The track is the sequence's name without its "|"s, as the layers are stored.
    struct Case { const char* what; const char* secondSequence; bool kept; };

    // "Bass|DI" and "BassDI" both become track "BassDI". The second entry therefore repeats the
    // key "BassDI|modification-1~2.00" and is dropped with one ERROR. With "Keys" the key differs,
    // so pitch 52 is kept and nothing is logged.
    for (const auto& c : { Case { "the same track spelt with its separator elsewhere", "BassDI", false },
                           Case { "another track", "Keys", true } })
    {
        SCOPED_TRACE (c.what);
        SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
        prepareRestore (host, testara::archiveOf (5, true, { { "modification-1~2.00", "Bass|DI", 40 },
                                                             { "modification-1~2.00", c.secondSequence, 52 },
                                                             { "modification-1~4.00", "Bass|DI", 64 } }));
        const testsupport::LogCapture log;
        EXPECT_TRUE (host.restoreArchive());

        const auto& model = host.getSpecialisation<ZernoDocumentController>().getPitchModel();
        const auto pitchOf = [&model] (const juce::String& layerKey)
        {
            const auto layer = model.getLayer (layerKey);
            // -1 marks a missing layer and cannot be confused with any pitch stored here.
            return layer != nullptr ? layer->notes->byStart.front()->pitch : -1;
        };

        EXPECT_EQ (pitchOf ("BassDI|modification-1~2.00"), 40);
        // Pitch 64 shows that reading goes on past the ignored entry.
        EXPECT_EQ (pitchOf ("BassDI|modification-1~4.00"), 64) << "an entry after the ignored one";
        EXPECT_EQ (pitchOf ("Keys|modification-1~2.00"), c.kept ? 52 : -1);
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), c.kept ? 0 : 1);
    }
}

TEST (ZernoDocumentControllerArchive, RegionsSharingTheirLayerAreStoredOnceAndRestoredWithoutAComplaint)
{
    // Two regions of one modification at one place on one track have one key, so one layer.
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    // Held from the first host and used after the restore to build the key of the layer to look
    // for.
    auto& controller = host.getSpecialisation<ZernoDocumentController>();
    host.addMusicalContext();
    // The source is silent, so the only note layer is the one stored by hand below.
    juce::AudioBuffer<float> silence (1, 48000 * 4);
    silence.clear();
    auto* modification = host.addAudioModification (host.addAudioSource (std::move (silence), 48000.0));
    auto* track = host.addRegionSequence ("Bass");
    auto* shorter = host.addPlaybackRegion (modification, track, 0.0, 1.0);
    auto* longer = host.addPlaybackRegion (modification, track, 0.0, 2.0);
    // The regions share a modification, start and track and differ only in length (1 s against 2
    // s), which the key does not include.
    ASSERT_EQ (controller.getRegionKey (shorter), controller.getRegionKey (longer));
    // One note at pitch 60 is stored under the shared key on "Bass".
    controller.storeRegionNoteLayer (controller.getRegionKey (shorter), "Bass", testnonara::clipResults (0.0, 2.0, { testnotes::noteAt (0.2f, 0.6f, 60) }));

    ASSERT_TRUE (host.storeArchive());
    // The two regions give one entry, because they share one layer.
    EXPECT_EQ (regionEntriesIn (host.archive), 1);

    SimulatedAraHost restored { ZernoAraFactory::getPlugInEntry() };
    prepareRestore (restored, host.archive);
    const testsupport::LogCapture log;
    EXPECT_TRUE (restored.restoreArchive());
    EXPECT_NE (restored.getSpecialisation<ZernoDocumentController>().getPitchModel().getLayer ("Bass|" + controller.getRegionKey (shorter)), nullptr);
    // A region sharing a layer must not be read as a key the archive names twice, which would log
    // an ERROR.
    EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty());
}
