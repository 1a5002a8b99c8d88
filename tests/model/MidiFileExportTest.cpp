/*
 * Tests SongDataModel::writeMidiFile, which exports notes as a two-track standard MIDI file. The
 * first track is a conductor track of time signature and tempo events built from host transport
 * snapshots; the second holds the notes, with their times turned from seconds into ticks counted
 * from the export start. The fixture writes to exportFile(), reads the bytes back and parses them.
 * Results are checked byte for byte, with the framework's MidiFile reader and with mido through
 * readWithMido. Further tests cover half-to-even rounding, count-ins, changes that round onto the
 * start, and failed writes.
 */
#include "model/MidiFileExport.h"
#include "model/SongModelNonAra.h"
#include "support/model/MidiFileParsing.h"
#include "support/model/SimulatedHostTransport.h"
#include "support/model/SongModelFixtures.h"

#include <gtest/gtest.h>

using testsupport::bytesOf;
using testsupport::endOfTrackAt;
using testsupport::snapshotAtBarStart;
using testsupport::tempoAt;
using testsupport::timeSignatureAt;

namespace
{
// Adds write and parse helpers on top of MidiExportFixture, which supplies exportFile() and
// folder.
class MidiFileExportTest : public testsupport::MidiExportFixture
{
protected:
    /** Writes the notes and returns the file's bytes (empty when nothing was written). */
    juce::MemoryBlock write (const SongDataModel& model, juce::MidiMessageSequence& notes, double start,
                             const MidiExportOptions& options = {})
    {
        // Every export here spans 60 s from the start; a failed write is recorded but not fatal,
        // so the data read afterwards may be empty.
        EXPECT_TRUE (model.writeMidiFile (exportFile(), notes, start, start + 60.0, options));

        juce::MemoryBlock data;
        exportFile().loadFileAsData (data);
        return data;
    }

    /** The conductor track's events of a written file. */
    std::vector<testsupport::ParsedMidiEvent> conductorOf (const juce::MemoryBlock& data)
    {
        const auto parsed = testsupport::parseMidiFile (data);

        // Each export is expected to hold exactly a conductor track and a note track; anything
        // else yields an empty list, so the caller's comparison also fails.
        if (! parsed || parsed->tracks.size() != 2)
        {
            ADD_FAILURE() << "not a two-track file";
            return {};
        }

        return parsed->tracks[0];
    }

    // One note on channel 1, key 60, velocity 100, between the two times in seconds.
    static juce::MidiMessageSequence noteAt (double onSeconds, double offSeconds)
    {
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (onSeconds));
        notes.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (offSeconds));
        return notes;
    }
};

using Events = std::vector<testsupport::ParsedMidiEvent>;

// Sets the model's ticks per quarter by loading a song-state block built with that value through
// readState.
void setTicksPerQuarter (SongModelNonAra& model, int ticksPerQuarter)
{
    const auto block = testsupport::makeSongStateBlock (1, ticksPerQuarter, KeySignatureEntry(), {}, {});
    juce::MemoryInputStream in (block, false);
    EXPECT_TRUE (model.readState (in));
}
} // namespace

TEST_F (MidiFileExportTest, SteadyTempoFileByteForByte)
{
    SongModelNonAra model;
    // A single snapshot: 120 bpm in 4/4 from 0 s, so each quarter lasts 0.5 s.
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1) });

    auto notes = noteAt (1.0, 1.5);
    const auto data = write (model, notes, 0.0);

    const auto expected = bytesOf ({
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xc0,
        'M', 'T', 'r', 'k', 0, 0, 0, 19,
            0x00, 0xff, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60,
            0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,
            0x00, 0xff, 0x2f, 0x00,
        'M', 'T', 'r', 'k', 0, 0, 0, 14,
            0x8f, 0x00, 0x90, 0x3c, 0x64,
            0x87, 0x40, 0x80, 0x3c, 0x00,
            0x00, 0xff, 0x2f, 0x00 });

    // The whole file must match, including the header, both chunk lengths and every delta time.
    EXPECT_EQ (std::vector<juce::uint8> (data.begin(), data.end()), expected);

    // The caller's sequence now holds ticks.
    EXPECT_DOUBLE_EQ (notes.getEventTime (0), 1920.0);
    // At 120 bpm and 960 ticks per quarter, 1 s is 2 quarters or 1920 ticks, and 1.5 s is 3
    // quarters or 2880 ticks.
    EXPECT_DOUBLE_EQ (notes.getEventTime (1), 2880.0);
}

TEST_F (MidiFileExportTest, ExportFromAfterATempoChange)
{
    SongModelNonAra model;
    // 120 bpm until 10 s, which is quarter 20; from there 90 bpm in 4/4.
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (10.0, 20.0, 90.0, 4, 4, 6) });

    auto notes = noteAt (12.0, 13.0);
    const auto data = write (model, notes, 12.0);

    // 60,000,000 / 90 = 666,666.67, rounded to 666,667 = 0x0A2C2B; the change itself lies
    // before the start and is not written again.
    EXPECT_EQ (conductorOf (data), (Events { timeSignatureAt (0, 4, 2), tempoAt (0, 666667), endOfTrackAt (0) }));
    // The note on at 12 s is the export start, so it lands at tick 0; 1 s at 90 bpm is 1.5
    // quarters, or 1440 ticks, for the note off.
    EXPECT_DOUBLE_EQ (notes.getEventTime (0), 0.0);
    EXPECT_DOUBLE_EQ (notes.getEventTime (1), 1440.0);
}

TEST_F (MidiFileExportTest, MeterChangesAndDenominators)
{
    SongModelNonAra model;
    // Changes at 4 s (quarter 8), 5.5 s (quarter 11) and 7.5 s (quarter 15); the last keeps 5/3
    // and changes only the tempo.
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (4.0, 8.0, 120.0, 6, 8, 3),
                                   snapshotAtBarStart (5.5, 11.0, 120.0, 5, 3, 4),
                                   snapshotAtBarStart (7.5, 15.0, 150.0, 5, 3, 5) });

    juce::MidiMessageSequence notes;
    // Quarters 8, 11 and 15 times 960 give ticks 7680, 10560 and 14400; the repeated 5/3 at 14400
    // is not written again.
    EXPECT_EQ (conductorOf (write (model, notes, 0.0)),
               (Events { timeSignatureAt (0, 4, 2), tempoAt (0, 500000),
                         timeSignatureAt (7680, 6, 3),       // 8 = 2^3
                         timeSignatureAt (10560, 5, 2),      // 3 is written as the next power of two, 4
                         tempoAt (14400, 400000),  // 150 bpm
                         endOfTrackAt (14400) }));

    // A start exactly on a meter change writes that meter at tick 0 and nothing before it.
    EXPECT_EQ (conductorOf (write (model, notes, 4.0)),
               (Events { timeSignatureAt (0, 6, 3), tempoAt (0, 500000),
                         timeSignatureAt (2880, 5, 2), tempoAt (6720, 400000), endOfTrackAt (6720) }));
}

TEST_F (MidiFileExportTest, LaterMeterAtTheSameTickReplacesTheEarlier)
{
    SongModelNonAra model;
    // The 2/4 snapshot sits at quarter 8.00002, which is 7680.0192 ticks and rounds to the same
    // tick 7680 as the 3/4.
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (4.0, 8.0, 120.0, 3, 4, 3),
                                   snapshotAtBarStart (4.00001, 8.00002, 120.0, 2, 4, 3) });

    juce::MidiMessageSequence notes;
    // Only the later 2/4 survives at tick 7680, and no tempo event is added there because the
    // tempo is unchanged.
    EXPECT_EQ (conductorOf (write (model, notes, 0.0)),
               (Events { timeSignatureAt (0, 4, 2), tempoAt (0, 500000), timeSignatureAt (7680, 2, 2), endOfTrackAt (7680) }));
}

TEST_F (MidiFileExportTest, TicksRoundHalfToEven)
{
    // One tick per quarter at 120 bpm: quarter positions 0.5, 1.5, 2.5 and 3.5.
    SongModelNonAra model;
    setTicksPerQuarter (model, 1);
    juce::MidiMessageSequence notes;

    for (auto seconds : { 0.25, 0.75, 1.25, 1.75 })
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (seconds));

    // With one tick per quarter, the times 0.25, 0.75, 1.25 and 1.75 s are quarters 0.5, 1.5, 2.5
    // and 3.5, which round to 0, 2, 2 and 4.
    const auto data = write (model, notes, 0.0);
    const auto parsed = testsupport::parseMidiFile (data);
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ (parsed->division, 1);

    std::vector<juce::int64> ticks;

    for (const auto& e : parsed->tracks[1])
        ticks.push_back (e.tick);

    // Five ticks: the four notes plus the end of track, placed at the last note's tick 4.
    EXPECT_EQ (ticks, (std::vector<juce::int64> { 0, 2, 2, 4, 4 }));

    // The start is rounded the same way (1.5 becomes 2); a note before the start is
    // written at tick 0 instead of shifting every later note.
    juce::MidiMessageSequence shifted;
    shifted.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90).withTimeStamp (0.25));
    shifted.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90).withTimeStamp (1.75));
    // The start at 0.75 s is quarter 1.5, which rounds to 2; the note at 1.75 s rounds to 4, and 4
    // − 2 gives tick 2.
    write (model, shifted, 0.75);
    EXPECT_DOUBLE_EQ (shifted.getEventTime (0), 0.0);
    EXPECT_DOUBLE_EQ (shifted.getEventTime (1), 2.0);
}

TEST_F (MidiFileExportTest, FrameworkReaderSeesTheSameFile)
{
    SongModelNonAra model;
    // 120 bpm until 4 s, which is quarter 8 or tick 7680, then 60 bpm in 3/4.
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (4.0, 8.0, 60.0, 3, 4, 3) });

    auto notes = noteAt (5.0, 6.0);
    const auto data = write (model, notes, 0.0);

    juce::MemoryInputStream in (data, false);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 2);
    EXPECT_EQ (file.getTimeFormat(), 960);

    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 2);
    // The framework reader finds the second tempo at quarter 8, and at 60 bpm that tempo is 1 s
    // per quarter.
    EXPECT_DOUBLE_EQ (tempos.getEventTime (1), 7680.0);
    EXPECT_DOUBLE_EQ (tempos.getEventPointer (1)->message.getTempoSecondsPerQuarterNote(), 1.0);

    // 8 quarters at 120, then 1 s at 60 bpm = 9 quarters.
    const auto* track = file.getTrack (1);
    // Track 1 holds the note on, the note off and the end of track.
    ASSERT_EQ (track->getNumEvents(), 3);
    EXPECT_TRUE (track->getEventPointer (2)->message.isEndOfTrackMetaEvent());
    EXPECT_DOUBLE_EQ (track->getEventTime (0), 9.0 * 960.0);

    // Converting back through the file's own tempo map must return the original times in seconds.
    file.convertTimestampTicksToSeconds();
    EXPECT_NEAR (file.getTrack (1)->getEventTime (0), 5.0, 1.0e-9);
    EXPECT_NEAR (file.getTrack (1)->getEventTime (1), 6.0, 1.0e-9);
}

TEST_F (MidiFileExportTest, IndependentReaderSeesTheSameFile)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (4.0, 8.0, 90.0, 6, 8, 3) });

    auto notes = noteAt (1.0, 1.5);
    // The second note is on channel 2, which mido reports zero-based as channel=1.
    notes.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 80).withTimeStamp (4.0));
    notes.addEvent (juce::MidiMessage::noteOff (2, 64).withTimeStamp (5.0));
    notes.updateMatchedPairs();
    write (model, notes, 0.0);

    // readWithMido returns mido's view of the file as JSON; type 1 means several tracks played
    // together.
    const auto json = testsupport::readWithMido (exportFile());
    EXPECT_EQ ((int) json["type"], 1);
    EXPECT_EQ ((int) json["ticks_per_beat"], 960);

    const auto* tracks = json["tracks"].getArray();
    ASSERT_TRUE (tracks != nullptr && tracks->size() == 2);

    const auto describe = [] (const juce::var& track)
    {
        juce::StringArray lines;

        for (const auto& e : *track.getArray())
        {
            auto line = e["type"].toString() + "@" + e["tick"].toString();

            for (auto field : { "numerator", "denominator", "tempo", "channel", "note", "velocity" })
                if (e.hasProperty (field))
                    line << " " << field << "=" << e[field].toString();

            lines.add (line);
        }

        return lines.joinIntoString ("; ");
    };

    EXPECT_EQ (describe ((*tracks)[0]),
               "time_signature@0 numerator=4 denominator=4; set_tempo@0 tempo=500000; "
               "time_signature@7680 numerator=6 denominator=8; set_tempo@7680 tempo=666667; end_of_track@7680");
    // The second note starts at quarter 8 (tick 7680), and 1 s at 90 bpm adds 1440 ticks, giving
    // 9120; note offs carry velocity 0.
    EXPECT_EQ (describe ((*tracks)[1]),
               "note_on@1920 channel=0 note=60 velocity=100; note_off@2880 channel=0 note=60 velocity=0; "
               "note_on@7680 channel=1 note=64 velocity=80; note_off@9120 channel=1 note=64 velocity=0; end_of_track@9120");
}

TEST_F (MidiFileExportTest, ArdoursFirstBarKeepsItsBeats)
{
    SongModelNonAra model;
    model.addTransportSnapshots (testsupport::ardourSnapshots());

    // A note on each beat of bar 1, from the host's quarter 0 at 0.037 s, and one on bar 2;
    // the clip and so the export start with the capture at 0 s.
    juce::MidiMessageSequence notes;

    for (int beat = 0; beat <= 4; ++beat)
    {
        const auto on = 0.037 + 0.5 * beat;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + beat, (juce::uint8) 100).withTimeStamp (on));
        notes.addEvent (juce::MidiMessage::noteOff (1, 60 + beat).withTimeStamp (on + 0.25));
    }

    notes.updateMatchedPairs();
    const auto parsed = testsupport::parseMidiFile (write (model, notes, 0.0));
    ASSERT_TRUE (parsed.has_value() && parsed->tracks.size() == 2);

    std::vector<juce::int64> onTicks, offTicks;

    for (const auto& e : parsed->tracks[1])
    {
        // Only three-byte channel messages are counted: a high nibble of 0x90 is a note on and
        // 0x80 a note off.
        if (e.bytes.size() == 3 && (e.bytes[0] & 0xf0) == 0x90)
            onTicks.push_back (e.tick);
        else if (e.bytes.size() == 3 && (e.bytes[0] & 0xf0) == 0x80)
            offTicks.push_back (e.tick);
    }

    // The first beat falls on tick 0 and each later beat 960 ticks on, so bar 1 keeps four full
    // beats; each note off comes 0.25 s, or 480 ticks, after its note on.
    EXPECT_EQ (onTicks, (std::vector<juce::int64> { 0, 960, 1920, 2880, 3840 }));
    EXPECT_EQ (offTicks, (std::vector<juce::int64> { 480, 1440, 2400, 3360, 4320 }));
}

// A count-in at another tempo or meter ends where the song begins, and the song's entries can
// land a hair after that: the song's own tempo and meter are the ones written at tick 0, once
// each, and its first bar has its own length, however long the count-in. A capture after an
// earlier one at another tempo leaves none of the earlier count-in behind.
TEST_F (MidiFileExportTest, TheSongsOwnTempoAndMeterFollowACountIn)
{
    using Host = testsupport::SimulatedHostTransport;

    // Builds a simulated host with a count-in section, one song section and a pre-roll given in
    // samples.
    const auto playing = [] (Host::Section countIn, Host::Section song, juce::int64 preRoll)
    {
        Host host;
        host.countIn = countIn;
        host.song = { song };
        host.preRollSamples = preRoll;
        return host;
    };

    // tempo is microseconds per quarter, denominatorPower is the time signature denominator as a
    // power of two, and firstBarEnd is the expected end of bar 1 in seconds.
    struct Case
    {
        const char* what;
        Host host;
        std::optional<Host> earlier;
        int tempo, numerator, denominatorPower;
        double firstBarEnd;
    };

    const Host::Section threeFourAt90 { 0.0, 90.0, 3, 4 };

    // For 3/4 at 90 bpm, 3 quarters of 2/3 s each end the first bar at 2.0 s; for 4/4 at 100 bpm,
    // 4 × 0.6 s gives 2.4 s and 60,000,000 / 100 gives 600000.
    const Case cases[] {
        { "3/4 at 120 before 90 bpm, pre-roll 48,511", playing ({ 0.0, 120.0, 3, 4 }, threeFourAt90, 48511), {}, 666667, 3, 2, 2.0 },
        { "3/4 at 120 before 90 bpm, pre-roll 192,100", playing ({ 0.0, 120.0, 3, 4 }, threeFourAt90, 192100), {}, 666667, 3, 2, 2.0 },
        { "4/4 before 3/4, pre-roll 48,511", playing ({ 0.0, 90.0, 4, 4 }, threeFourAt90, 48511), {}, 666667, 3, 2, 2.0 },
        { "4/4 before 3/4, pre-roll 192,100", playing ({ 0.0, 90.0, 4, 4 }, threeFourAt90, 192100), {}, 666667, 3, 2, 2.0 },
        { "one tempo and meter, pre-roll 48,511", playing (threeFourAt90, threeFourAt90, 48511), {}, 666667, 3, 2, 2.0 },
        { "one tempo and meter, pre-roll 192,100", playing (threeFourAt90, threeFourAt90, 192100), {}, 666667, 3, 2, 2.0 },
        { "120 then 100 bpm, pre-rolls 37 and 36.9 ms",
          playing ({ 0.0, 100.0, 4, 4 }, { 0.0, 100.0, 4, 4 }, 1771),
          playing ({ 0.0, 120.0, 4, 4 }, { 0.0, 120.0, 4, 4 }, 1776), 600000, 4, 2, 2.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SongModelNonAra model;

        // The earlier capture at another tempo goes in first, so the later capture must leave none
        // of its count-in behind.
        if (c.earlier)
        {
            const auto capture = c.earlier->capture();
            model.addTransportSnapshots (capture.snapshots, capture.span);
        }

        const auto capture = c.host.capture();
        model.addTransportSnapshots (capture.snapshots, capture.span);

        // Asks for the bar around a moment just after 0 s, which must be the song's first bar.
        const auto firstBar = model.getBarRange (0.001, 0.002);
        EXPECT_NEAR (firstBar.first, 0.0, 1.0e-9);
        EXPECT_NEAR (firstBar.second, c.firstBarEnd, 1.0e-9);

        auto notes = noteAt (0.5, 1.0);
        EXPECT_EQ (conductorOf (write (model, notes, 0.0)),
                   (Events { timeSignatureAt (0, c.numerator, c.denominatorPower), tempoAt (0, c.tempo), endOfTrackAt (0) }));
    }
}

// A capture that begins a few samples before the bar line of a tempo or meter change exports
// from there: the change rounds to tick 0 and is the one written there, once, so a later note
// plays at its time. At 48 kHz, 12 samples are under half a tick at 120 bpm.
TEST_F (MidiFileExportTest, AChangeRoundingToTheStartIsWrittenAtTickZero)
{
    using Host = testsupport::SimulatedHostTransport;

    struct Change
    {
        const char* what;
        Host::Section from, to;
        int tempo, numerator;
    };

    // Bar 2 begins at quarter 4, at 2 s.
    const Change changes[] {
        { "120 to 90 bpm", { 0.0, 120.0, 4, 4 }, { 4.0, 90.0, 4, 4 }, 666667, 4 },
        { "4/4 to 3/4", { 0.0, 120.0, 4, 4 }, { 4.0, 120.0, 3, 4 }, 500000, 3 },
    };

    for (const auto& change : changes)
    {
        // Positive counts start the capture before the bar line and −3 starts it after; at 48 kHz,
        // 12 samples are 0.25 ms, under the 0.26 ms half tick at 120 bpm.
        for (const auto samplesBefore : { 0, 1, 2, 6, 12, -3 })
        {
            SCOPED_TRACE (testing::Message() << change.what << ", capture from " << std::abs (samplesBefore) << " samples "
                                             << (samplesBefore < 0 ? "after" : "before") << " it");
            Host host;
            host.song = { change.from, change.to };
            // The capture starts at 2 s worth of samples, moved earlier by samplesBefore.
            host.startSample = (juce::int64) (2.0 * host.sampleRate) - samplesBefore;
            host.endSeconds = 4.0;
            const auto capture = host.capture();

            SongModelNonAra model;
            model.addTransportSnapshots (capture.snapshots, capture.span);

            const auto start = capture.span.getStart();
            auto notes = noteAt (3.0, 3.5);
            const auto data = write (model, notes, start);
            EXPECT_EQ (conductorOf (data),
                       (Events { timeSignatureAt (0, change.numerator, 2), tempoAt (0, change.tempo), endOfTrackAt (0) }));

            juce::MemoryInputStream in (data, false);
            juce::MidiFile file;
            ASSERT_TRUE (file.readFrom (in));
            file.convertTimestampTicksToSeconds();
            ASSERT_GE (file.getTrack (1)->getNumEvents(), 1);
            // Tick times in the file count from the export start, so adding start must give back
            // the note's song time of 3 s, within 1 ms.
            EXPECT_NEAR (start + file.getTrack (1)->getEventTime (0), 3.0, 0.001);
        }
    }
}

TEST_F (MidiFileExportTest, FailureLeavesTheTargetAsItWas)
{
    SongModelNonAra model;
    auto notes = noteAt (1.0, 1.5);

    // The parent folder does not exist, so the write fails and must not create the file.
    const auto missingFolder = folder.getChildFile ("missing/export.mid");
    EXPECT_FALSE (model.writeMidiFile (missingFolder, notes, 0.0, 10.0, {}));
    EXPECT_FALSE (missingFolder.exists());

    // A folder in the way cannot be replaced: the write fails and the folder stays.
    const auto blocked = folder.getChildFile ("blocked.mid");
    ASSERT_TRUE (blocked.getChildFile ("inside.txt").create());
    EXPECT_FALSE (model.writeMidiFile (blocked, notes, 0.0, 10.0, {}));
    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    // The folder holds only the blocking directory, so no partial or temporary output was left
    // beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (MidiFileExportTest, ExistingFileIsReplacedNotAppendedTo)
{
    SongModelNonAra model;
    auto notes = noteAt (1.0, 1.5);
    const auto target = folder.getChildFile ("export.mid");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content ", 1000)));

    ASSERT_TRUE (model.writeMidiFile (target, notes, 0.0, 10.0, {}));

    juce::MemoryBlock data;
    target.loadFileAsData (data);
    // A 14-byte header plus two 8-byte chunk headers and bodies of 19 and 14 bytes; output
    // appended after the old text would be longer.
    EXPECT_EQ (data.getSize(), 14u + 8u + 19u + 8u + 14u);
    EXPECT_TRUE (testsupport::parseMidiFile (data).has_value());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (MidiFileExportHelpers, EventValuesStayInTheirFields)
{
    using namespace MidiFileExport;

    // Ties go to the even neighbour in both signs, while 2.4999 is not a tie and rounds down.
    EXPECT_EQ (roundHalfToEven (0.5), 0);
    EXPECT_EQ (roundHalfToEven (1.5), 2);
    EXPECT_EQ (roundHalfToEven (-0.5), 0);
    EXPECT_EQ (roundHalfToEven (-1.5), -2);
    EXPECT_EQ (roundHalfToEven (2.4999), 2);

    // Values out of range, here 0 and 32768, fall back to 960, while 96 is kept.
    EXPECT_EQ (sanitiseTicksPerQuarter (0), 960);
    EXPECT_EQ (sanitiseTicksPerQuarter (32768), 960);
    EXPECT_EQ (sanitiseTicksPerQuarter (96), 96);

    // Tempo values that do not fit three bytes are held at the ends of the range.
    EXPECT_EQ (makeTempoEvent (0.001, 0.0).getTempoSecondsPerQuarterNote(), (double) 0xFFFFFF / 1.0e6);
    EXPECT_EQ (makeTempoEvent (1.0e9, 0.0).getTempoSecondsPerQuarterNote(), 1.0e-6);

    const auto d = makeKeySignatureEvent (2, true, 0.0);
    EXPECT_EQ (std::vector<juce::uint8> (d.getRawData(), d.getRawData() + d.getRawDataSize()), bytesOf ({ 0xff, 0x59, 0x02, 0xff, 0x01 }));
    const auto g = makeKeySignatureEvent (7, false, 0.0);
    EXPECT_EQ (std::vector<juce::uint8> (g.getRawData(), g.getRawData() + g.getRawDataSize()), bytesOf ({ 0xff, 0x59, 0x02, 0x01, 0x00 }));
}
