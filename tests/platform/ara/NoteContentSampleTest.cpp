/*
 * Builds a small ARA document controller that analyses playback regions into notes and serves them
 * back, then drives it end to end from a simulated host. The host's edits reach the controller's
 * did-add hooks, which record track names per sequence and per region. analyse fills a per-region
 * note list and flags note changes. The host then asks for availability, grade and readers, and
 * each reader copies the notes that overlap the requested time range. Content exists only for
 * analysed regions and only as notes.
 */
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace ara;
using ::testing::ElementsAre;

namespace
{
/** Note content of one region, filtered by the host's time range. */
class NoteReader : public ContentReader
{
public:
    // A note is kept when it ends after the range start and begins before the range end, so a note
    // ending exactly at the start is left out. A null range keeps every note. The notes are copied
    // into the reader.
    NoteReader (const std::vector<ARAContentNote>& notes, const ARAContentTimeRange* range)
    {
        for (const auto& note : notes)
            if (range == nullptr || (note.startPosition + note.noteDuration > range->start && note.startPosition < range->start + range->duration))
                records.push_back (note);
    }

    juce::int32 getEventCount() override { return (juce::int32) records.size(); }
    // The pointer points into the reader's own copy, so it lives only as long as the reader.
    const void* getDataForEvent (juce::int32 index) override { return &records[(size_t) index]; }

private:
    std::vector<ARAContentNote> records;
};

/** A small document controller: one track per region sequence, and after "analysis" one
    note per second of each region, which it offers the host as note content. */
class NoteController : public ARADocumentControllerSpecialisation
{
public:
    using ARADocumentControllerSpecialisation::ARADocumentControllerSpecialisation;

    // Sequence names in the order the host added them, with "no name" for an unnamed sequence.
    std::vector<juce::String> tracks;
    std::map<const ARAPlaybackRegion*, juce::String> regionTracks;

    void analyse()
    {
        for (auto* sequence : getDocument()->getRegionSequences())
        {
            for (auto* region : sequence->getPlaybackRegions())
            {
                // operator[] creates the entry, so a region shorter than a second still counts as
                // analysed, only with no notes.
                auto& regionNotes = notes[region];

                // Makes one note per whole second of duration, with the count truncated. A 3 s
                // region gets pitches 69, 70 and 71, starting at its start, 1 s later and 2 s
                // later.
                for (int i = 0; i < (int) region->getDurationInPlaybackTime(); ++i)
                    regionNotes.push_back ({ 440.0f, 69 + i, 0.8f, region->getStartInPlaybackTime() + i, 0.0, 0.5, 0.5 });

                // Only notes are flagged. The test shows the host hears of the change only at its
                // next notifyModelUpdates, not during this call.
                region->notifyContentChanged (ARAContentUpdateScopes::onlyNotesAreAffected(), true);
            }
        }
    }

protected:
    void didAddRegionSequenceToDocument (ARADocument*, ARARegionSequence* sequence) override
    {
        tracks.push_back (sequence->getName().value_or ("no name"));
    }

    void didAddPlaybackRegionToRegionSequence (ARARegionSequence* sequence, ARAPlaybackRegion* region) override
    {
        regionTracks[region] = sequence->getName().value_or ("no name");
    }

    bool doIsPlaybackRegionContentAvailable (const ARAPlaybackRegion* region, ARAContentType type) override
    {
        // Only notes are offered, and only for regions that analyse has reached.
        return type == ARAContentType::notes && notes.count (region) != 0;
    }

    ARAContentGrade doGetPlaybackRegionContentGrade (const ARAPlaybackRegion* region, ARAContentType) override
    {
        // The grade ignores the content type: it is detected after analysis and initial before.
        return notes.count (region) != 0 ? ARAContentGrade::detected : ARAContentGrade::initial;
    }

    std::unique_ptr<ContentReader> doCreatePlaybackRegionContentReader (ARAPlaybackRegion* region, ARAContentType type,
                                                                        const ARAContentTimeRange* range) override
    {
        const auto found = notes.find (region);
        // Returns nullptr for other content types and for regions not yet analysed.
        return type == ARAContentType::notes && found != notes.end() ? std::make_unique<NoteReader> (found->second, range) : nullptr;
    }

    // Nothing is written or read; both calls report success.
    bool doStoreObjectsToStream (ARAOutputStream&, const ARAStoreObjectsFilter*) override { return true; }
    bool doRestoreObjectsFromStream (ARAInputStream&, const ARARestoreObjectsFilter*) override { return true; }

private:
    std::map<const ARAPlaybackRegion*, std::vector<ARAContentNote>> notes;
};

std::vector<juce::int32> pitchesOf (const std::optional<std::vector<ARAContentNote>>& notes)
{
    std::vector<juce::int32> pitches;

    // An empty optional, which the host gives when there is no content, yields an empty list.
    for (const auto& note : notes.value_or (std::vector<ARAContentNote> {}))
        pitches.push_back (note.pitchNumber);

    return pitches;
}
} // namespace

TEST (NoteContentSample, AControllerReceivesADocumentAndServesNotesBackToTheHost)
{
    const auto entry = PlugInEntry::forSpecialisation<NoteController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    auto& controller = host.getSpecialisation<NoteController>();

    host.beginEditing();
    auto* bass = host.addRegionSequence ("Bass");
    auto* keys = host.addRegionSequence ("Keys");
    // Four seconds of stereo at 48 kHz, and every region below plays from this one modification.
    auto* modification = host.addAudioModification (host.addAudioSource (juce::AudioBuffer<float> (2, 48000 * 4), 48000.0));
    // The regions are bassIntro at 0-2 s, bassVerse at 10-13 s and keysVerse at 10-11 s, so
    // analysis gives them 2, 3 and 1 notes.
    auto* bassIntro = host.addPlaybackRegion (modification, bass, 0.0, 2.0);
    auto* bassVerse = host.addPlaybackRegion (modification, bass, 10.0, 3.0);
    auto* keysVerse = host.addPlaybackRegion (modification, keys, 10.0, 1.0);
    host.endEditing();

    EXPECT_THAT (controller.tracks, ElementsAre ("Bass", "Keys"));
    EXPECT_EQ (controller.regionTracks.size(), 3u);
    EXPECT_EQ (controller.regionTracks[keysVerse], "Keys");

    // Before analyse no region has note content, so the read has no value.
    EXPECT_FALSE (host.readPlaybackRegionContent<ARAContentNote> (bassIntro, ARAContentType::notes).has_value());

    controller.analyse();
    // analyse only queues its notices. notifyModelUpdates then sends one per region, three in all.
    EXPECT_TRUE (host.records.contentNotices.empty());
    host.notifyModelUpdates();
    EXPECT_EQ (host.records.contentNotices.size(), 3u);
    EXPECT_EQ (host.records.noticesFor (bassVerse), std::vector<ARAContentUpdateFlags> { ContentUpdateFlags::onlyNotesChanged });

    EXPECT_EQ (host.getDocumentController()->getPlaybackRegionContentGrade (keysVerse, ARAContentType::notes), ARAContentGrade::detected);
    EXPECT_THAT (pitchesOf (host.readPlaybackRegionContent<ARAContentNote> (bassIntro, ARAContentType::notes)), ElementsAre (69, 70));
    EXPECT_THAT (pitchesOf (host.readPlaybackRegionContent<ARAContentNote> (bassVerse, ARAContentType::notes)), ElementsAre (69, 70, 71));
    EXPECT_THAT (pitchesOf (host.readPlaybackRegionContent<ARAContentNote> (keysVerse, ARAContentType::notes)), ElementsAre (69));

    // The range is 11-12 s within bassVerse. The note at 10 s ends at 10.5 s, before the range,
    // and the note at 11 s overlaps it. The note at 12 s starts at the range end and is excluded,
    // which leaves one note.
    const ARAContentTimeRange secondSecond { 11.0, 1.0 };
    const auto inRange = host.readPlaybackRegionContent<ARAContentNote> (bassVerse, ARAContentType::notes, &secondSecond);
    ASSERT_TRUE (inRange.has_value());
    ASSERT_EQ (inRange->size(), 1u);
    EXPECT_EQ (inRange->front().startPosition, 11.0);
    EXPECT_FLOAT_EQ (inRange->front().volume, 0.8f);

    // Tempo content is never offered, so this read has no value either.
    EXPECT_FALSE (host.readPlaybackRegionContent<ARAContentNote> (bassVerse, ARAContentType::tempoEntries).has_value());
}
