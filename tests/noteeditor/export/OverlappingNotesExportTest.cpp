/*
 * Checks that overlapping notes of one pitch, held twice by two regions on the same track, reach a
 * MIDI file as properly paired note-ons and note-offs through both the plain and the ARA song
 * model writers. addRegions puts each case's notes into two region results and adds them as a
 * track. write builds the track sequence, writes the file and parses it back. The two helpers read
 * the notes track: one lists its events in file order as text, the other lists pairing faults.
 * Each case fixes the expected events in ticks at 1920 ticks a second.
 */
#include "model/SongDataModelAra.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/export/TrackSequenceExport.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/model/MidiFileParsing.h"
#include "support/model/SongModelFixtures.h"

#include <map>

using namespace noteeditortest;

namespace overlapexport
{
// One note of a case: times in seconds, velocity as a fraction (0.5 is written as 64), and the
// region index that holds it.
struct ExportedNote
{
    int region;     // two regions over one passage hold each note twice
    float start, end;
    int pitch;
    float velocity;
};

/** The notes track's note events in the file's own order, "on@tick key velocity" and
    "off@tick key" (the framework's reader would move note-offs before note-ons). */
std::vector<std::string> noteEventsOf (const testsupport::ParsedMidiFile& file)
{
    std::vector<std::string> lines;

    // Track 0 of the parsed file is left out; the notes are read from track 1.
    for (const auto& e : file.tracks.at (1))
    {
        // Only three-byte messages get a status type; anything else gets 0 and adds no line.
        const auto type = e.bytes.size() == 3 ? (e.bytes[0] & 0xf0) : 0;
        const auto at = "@" + std::to_string (e.tick) + " " + std::to_string (e.bytes[1]);

        // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
        if (type == 0x90 && e.bytes[2] > 0)
            lines.push_back ("on" + at + " " + std::to_string (e.bytes[2]));
        else if (type == 0x80 || type == 0x90)
            lines.push_back ("off" + at);
    }

    return lines;
}

/** What a reader that pairs in file order would find wrong: a note-on while its key
    sounds, a note-off of a silent key, a note of no length, a note never ended. */
std::vector<std::string> unpairedNoteEvents (const testsupport::ParsedMidiFile& file)
{
    std::vector<std::string> faults;
    // Maps each sounding key to the tick of its note-on.
    std::map<int, juce::int64> sounding;

    for (const auto& e : file.tracks.at (1))
    {
        if (e.bytes.size() != 3 || ((e.bytes[0] & 0xf0) != 0x80 && (e.bytes[0] & 0xf0) != 0x90))
            continue;

        const auto key = e.bytes[1];
        const auto on = (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0;
        const auto where = " of " + std::to_string (key) + " at " + std::to_string (e.tick);
        const auto found = sounding.find (key);

        // The branch order means found is dereferenced only for a sounding key, because a silent
        // key's note-off is caught by the branch before.
        if (on && found != sounding.end())
            faults.push_back ("note-on while sounding" + where);
        else if (! on && found == sounding.end())
            faults.push_back ("note-off while silent" + where);
        else if (! on && found->second == e.tick)
            faults.push_back ("note of no length" + where);

        // Recording a note-on and clearing on any note-off happens even after a fault, so one
        // fault does not cause the following ones.
        if (on)
            sounding[key] = e.tick;
        else
            sounding.erase (key);
    }

    // Keys still sounding after the last event were never ended.
    for (const auto& [key, tick] : sounding)
        faults.push_back ("note never ended of " + std::to_string (key) + " at " + std::to_string (tick));

    return faults;
}

/** The editor's track with two regions, exported through both song models' writers:
    120 bpm in 4/4 from 0 s, 960 ticks per quarter (1920 ticks a second). */
struct OverlappingNotesExport : public NoteEditorFixture
{
    OverlappingNotesExport()
    {
        // Both writers get the same map: 120 bpm in 4/4. The ARA tempo entries pair 0 s with
        // quarter 0 and 100 s with quarter 200, which is also 120 bpm.
        songModel.addTransportSnapshots ({ testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1) });
        araModel.selectMusicalContext (host.addMusicalContext ({ std::vector<ara::ARAContentTempoEntry> { { 0.0, 0.0 }, { 100.0, 200.0 } },
                                                                 std::vector<ara::ARAContentBarSignature> { { 4, 4, 0.0 } },
                                                                 std::nullopt }));
    }

    void addRegions (const juce::String& trackName, const std::vector<ExportedNote>& notes)
    {
        std::vector<std::shared_ptr<AAudioToPitch::OutputResults>> regions;

        for (int r = 0; r < 2; ++r)
        {
            // Each region result runs 0–10 s, and each note goes into the region its index names.
            auto result = makeResult ({}, 0.0, 0.0, 10.0);

            for (const auto& n : notes)
            {
                if (n.region != r)
                    continue;

                auto note = testnotes::makeNote (n.start, n.end, n.pitch);
                note->velocity = n.velocity;
                result->notes->insert (std::move (note));
            }

            regions.push_back (result);
        }

        addTrack (trackName, regions);
    }

    testsupport::ParsedMidiFile write (const SongDataModel& model, const juce::String& trackName, double rangeStart)
    {
        // Exports the track from rangeStart to 10 s, naming the sequence after the track.
        const auto sequence = TrackSequenceExport::buildTrackSequence (pitchModel, trackName, rangeStart, 10.0, trackName);
        EXPECT_TRUE (model.writeMidiFile (file.getFile(), *sequence, rangeStart, 10.0, MidiExportOptions {}));

        juce::MemoryBlock data;
        file.getFile().loadFileAsData (data);
        auto parsed = testsupport::parseMidiFile (data);
        EXPECT_TRUE (parsed.has_value() && parsed->tracks.size() == 2);
        // If parsing fails, an empty two-track file is returned so the checks fail instead of
        // throwing.
        return parsed.value_or (testsupport::ParsedMidiFile { 0, 0, { {}, {} }, {} });
    }

    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    SongDataModelAra araModel;
    juce::TemporaryFile file { ".mid" };
};
} // namespace overlapexport

using namespace overlapexport;

TEST_F (OverlappingNotesExport, EveryNoteOnHasItsOwnNoteOffInBothWriters)
{
    struct Case
    {
        const char* name;
        double rangeStart;
        std::vector<ExportedNote> notes;
        std::vector<std::string> expected;
    };

    // Ticks are (seconds − rangeStart) × 1920, and velocities scale to 127: 0.8 gives 102 and 0.5
    // gives 64. Notes with the same start, or starts within one tick (1.0002 s is still tick
    // 1920), become one note with the longer end and the larger velocity. With nested or crossing
    // notes, the earlier note ends where the later one starts (1.5 s is tick 2880). With
    // rangeStart 1.0, notes ending at 1.0 s are dropped, and 1.0–1.5 s becomes ticks 0–960.
    const std::vector<Case> cases {
        { "same start, the longer length and the larger velocity", 0.0,
          { { 0, 1.0f, 1.5f, 60, 0.8f }, { 1, 1.0f, 2.0f, 60, 0.5f } },
          { "on@1920 60 102", "off@3840 60" } },
        { "same start, the louder note second", 0.0,
          { { 0, 1.0f, 2.0f, 60, 0.5f }, { 1, 1.0f, 1.5f, 60, 0.8f } },
          { "on@1920 60 102", "off@3840 60" } },
        { "starts within one tick", 0.0,
          { { 0, 1.0f, 1.5f, 60, 0.5f }, { 1, 1.0002f, 1.25f, 60, 0.25f } },
          { "on@1920 60 64", "off@2880 60" } },
        { "nested, the outer note ending where the inner one starts", 0.0,
          { { 0, 1.0f, 3.0f, 60, 0.5f }, { 1, 1.5f, 2.0f, 60, 0.5f } },
          { "on@1920 60 64", "off@2880 60", "on@2880 60 64", "off@3840 60" } },
        { "crossing", 0.0,
          { { 0, 1.0f, 2.0f, 60, 0.5f }, { 1, 1.5f, 2.5f, 60, 0.5f } },
          { "on@1920 60 64", "off@2880 60", "on@2880 60 64", "off@4800 60" } },
        { "touching, the later note in the first region", 0.0,
          { { 0, 1.5f, 2.0f, 60, 0.5f }, { 1, 1.0f, 1.5f, 60, 0.5f } },
          { "on@1920 60 64", "off@2880 60", "on@2880 60 64", "off@3840 60" } },
        { "zero length at rangeStart", 1.0,
          { { 0, 0.5f, 1.0f, 60, 0.5f }, { 1, 1.0f, 1.5f, 60, 0.5f }, { 0, 0.25f, 1.0f, 62, 0.5f } },
          { "on@0 60 64", "off@960 60" } },
        { "other pitches keep their overlaps", 0.0,
          { { 0, 1.0f, 2.0f, 60, 0.5f }, { 1, 1.5f, 2.5f, 64, 0.5f } },
          { "on@1920 60 64", "on@2880 64 64", "off@3840 60", "off@4800 64" } },
    };

    for (const auto& c : cases)
    {
        // Each case adds its own track, named after the case, so the cases do not share notes.
        addRegions (c.name, c.notes);

        // Both writers must produce the same events for every case.
        for (const auto* model : std::initializer_list<const SongDataModel*> { &songModel, &araModel })
        {
            SCOPED_TRACE (std::string (c.name) + (model == &songModel ? ", non-ARA writer" : ", ARA writer"));
            const auto written = write (*model, c.name, c.rangeStart);
            EXPECT_EQ (unpairedNoteEvents (written), std::vector<std::string>());
            EXPECT_EQ (noteEventsOf (written), c.expected);
        }
    }
}
