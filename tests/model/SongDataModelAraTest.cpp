/*
 * Drives SongDataModelAra through a simulated ARA host: each test adds a musical context with
 * chosen tempo, bar and key content, selects it on a model and checks conversions, snapping, bar
 * ranges, beat markers, key lookups, notifications and MIDI export. Export tests write into the
 * fixture's file and parse it back into a conductor track and a notes track, compared as ticks at
 * 960 per quarter with tempo in microseconds per quarter (500000 is 120 bpm, 1000000 is 60 bpm).
 * Content updates and context removal arrive from the host while a model holds the context.
 */
#include "model/SongDataModelAra.h"
#include "model/TempoCache.h"
#include "support/ara/KeySignatures.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"
#include "support/model/MidiFileParsing.h"
#include "support/model/SongModelFixtures.h"

#include <gtest/gtest.h>

using testsupport::beatNumbersOf;
using testsupport::endOfTrackAt;
using testsupport::keyOf;
using testsupport::keySignatureAt;
using testsupport::majorScale;
using testsupport::minorScale;
using testsupport::tempoAt;
using testsupport::timeSignatureAt;

namespace
{
using Tempo = std::vector<ara::ARAContentTempoEntry>;
using Bars = std::vector<ara::ARAContentBarSignature>;
using Keys = std::vector<ara::ARAContentKeySignature>;

// Intervals of a mode that the model names by root and mode, "D Dorian", while its root name reads
// as minor.
const std::initializer_list<int> dorianScale { 0, 2, 3, 5, 7, 9, 10 };

// nullopt stands for content the host does not offer at all, an empty vector for content with no
// entries.
SimulatedMusicalContent contentOf (std::optional<Tempo> tempo, std::optional<Bars> bars = std::nullopt,
                                   std::optional<Keys> keys = std::nullopt)
{
    return { std::move (tempo), std::move (bars), std::move (keys) };
}

/** 120 bpm from 0 s, long enough for every test. */
const Tempo steady120 { { 0.0, 0.0 }, { 100.0, 200.0 } };

class SongDataModelAraTest : public testsupport::MidiExportFixture
{
protected:
    /** Writes through the model and returns the parsed conductor and notes tracks. */
    testsupport::ParsedMidiFile write (SongDataModelAra& model, juce::MidiMessageSequence& notes, double start, double end,
                                       const MidiExportOptions& options = {})
    {
        EXPECT_TRUE (model.writeMidiFile (exportFile(), notes, start, end, options));

        juce::MemoryBlock data;
        exportFile().loadFileAsData (data);
        auto parsed = testsupport::parseMidiFile (data);
        // Exactly two tracks are expected: the conductor track first, the notes second.
        EXPECT_TRUE (parsed.has_value() && parsed->tracks.size() == 2);
        return parsed.value_or (testsupport::ParsedMidiFile {});
    }

    // Declared before host, and members are built in declaration order, so it exists when host is
    // initialised from it.
    ara::PlugInEntry entry = ara::PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
};

using Events = std::vector<testsupport::ParsedMidiEvent>;
} // namespace

TEST_F (SongDataModelAraTest, WithoutAContextNothingIsConvertedOrWritten)
{
    SongDataModelAra model;
    model.snapGridLength = 0.25;

    EXPECT_EQ (model.getMusicalContext(), nullptr);
    EXPECT_FLOAT_EQ (model.snap (1.23, 6), 1.23f);
    EXPECT_DOUBLE_EQ (model.secondsToQuarters (3.0), 0.0);
    EXPECT_DOUBLE_EQ (model.quartersToSeconds (3.0), 0.0);
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 6), 0.25f);
    EXPECT_EQ (model.getBarRange (1.0, 2.0), std::make_pair (1.0, 2.0));
    EXPECT_EQ (model.getKeySignatureAt (1.0), KeySignatureEntry());

    // Pre-filled with one marker to show the call clears the output even when it has nothing to
    // add.
    std::vector<BeatMarker> beats { BeatMarker() };
    model.getBeatMarkers (0.0, 10.0, false, true, beats);
    EXPECT_TRUE (beats.empty());

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (1.0));
    EXPECT_FALSE (model.writeMidiFile (exportFile(), notes, 0.0, 10.0, {}));
    EXPECT_FALSE (exportFile().exists());
    // The note keeps its 1 s timestamp, so a failed export leaves the caller's sequence
    // unconverted.
    EXPECT_DOUBLE_EQ (notes.getEventTime (0), 1.0);
}

TEST_F (SongDataModelAraTest, SelectingAContextBuildsTheTempoCacheAndNotifies)
{
    // Two entries, 4 quarters in 2 s, give the 120 bpm the cache's second entry reports.
    auto* context = host.addMusicalContext (contentOf (Tempo { { 0.0, 0.0 }, { 2.0, 4.0 } }, std::nullopt, Keys {}));
    SongDataModelAra model;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    {
        testing::InSequence order;
        EXPECT_CALL (listener, keySignaturesChanged());
        EXPECT_CALL (listener, songTimelineChanged());
    }

    // Selecting reports the key change before the timeline change; selecting the same context
    // again must call nothing, or the StrictMock fails.
    model.selectMusicalContext (context);
    model.selectMusicalContext (context);   // the same context again: nothing
    testing::Mock::VerifyAndClearExpectations (&listener);

    EXPECT_EQ (model.getMusicalContext(), context);
    ASSERT_NE (model.getTempoCache(), nullptr);
    const auto& entries = model.getTempoCache()->getEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_DOUBLE_EQ (entries[1].time, 2.0);
    EXPECT_DOUBLE_EQ (entries[1].quarters, 4.0);
    EXPECT_DOUBLE_EQ (entries[1].bpm, 120.0);

    // snap converts through the cache: 0.6 s is quarter 1.2, snapped to quarter 1.
    model.snapGridLength = 1.0;
    EXPECT_FLOAT_EQ (model.snap (0.6, 6), 0.5f);
    // A negative time comes back as 0 s.
    EXPECT_FLOAT_EQ (model.snap (-1.0, 6), 0.0f);

    // Deselecting empties the cache and the converters; no key notification.
    EXPECT_CALL (listener, songTimelineChanged());
    model.selectMusicalContext (nullptr);
    EXPECT_EQ (model.getTempoCache(), nullptr);
    EXPECT_FLOAT_EQ (model.snap (0.6, 6), 0.6f);
    model.removeListener (&listener);
}

TEST_F (SongDataModelAraTest, TempoCacheStartsAtQuarterZeroWhileConversionsUseHostQuarters)
{
    auto* context = host.addMusicalContext (contentOf (Tempo { { 1.0, 10.0 }, { 3.0, 14.0 } }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    // The host's first entry puts quarter 10 at 1 s and 4 quarters over 2 s give 120 bpm; the
    // cache counts from quarter 0 there, so 2 s is cache quarter 2, while the model adds the
    // host's 10 back, giving 12, and quarter 14 lies at 3 s.
    EXPECT_DOUBLE_EQ (model.getTempoCache()->secondsToQuarters (2.0), 2.0);
    EXPECT_DOUBLE_EQ (model.secondsToQuarters (2.0), 12.0);
    EXPECT_DOUBLE_EQ (model.quartersToSeconds (14.0), 3.0);

    auto* noTempo = host.addMusicalContext();
    // A context without tempo content still gets a one-entry cache at 0 s and 120 bpm.
    model.selectMusicalContext (noTempo);
    const auto& entries = model.getTempoCache()->getEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_DOUBLE_EQ (entries[0].time, 0.0);
    EXPECT_DOUBLE_EQ (entries[0].bpm, 120.0);
}

TEST_F (SongDataModelAraTest, KeySignaturesAreNamedAndSpelled)
{
    struct KeyCase
    {
        ara::ARAContentKeySignature key;
        const char* rootName;
        const char* keyName;
        int usesFlats;
    };

    // Minor keys carry an m in both names; a mode other than major or minor keeps the minor root
    // name but puts its mode in keyName, and a three-note scale leaves keyName empty.
    const KeyCase cases[] = {
        { keyOf (2, minorScale), "Dm", "Dm", 1 },
        { keyOf (3, minorScale), "Am", "Am", 0 },
        { keyOf (-1, majorScale), "F", "F", 1 },
        { keyOf (6, majorScale), "F#", "F#", 0 },
        { keyOf (-2, minorScale), "Bbm", "Bbm", 1 },
        { keyOf (2, dorianScale), "Dm", "D Dorian", 1 },
        { keyOf (0, { 0, 4, 7 }), "C", "", 0 },
    };

    for (const auto& c : cases)
    {
        auto* context = host.addMusicalContext (contentOf (steady120, std::nullopt, Keys { c.key }));
        SongDataModelAra model;
        model.selectMusicalContext (context);

        const auto& found = model.getKeySignatureAt (0.0);
        EXPECT_EQ (found.rootName, c.rootName);
        EXPECT_EQ (found.keyName, c.keyName) << c.rootName;
        EXPECT_EQ (found.usesFlats, c.usesFlats) << c.rootName;
    }
}

TEST_F (SongDataModelAraTest, KeySignatureInForceByTime)
{
    // At 120 bpm quarter 8 lies at 4 s.
    auto* context = host.addMusicalContext (contentOf (steady120, std::nullopt,
                                                       Keys { keyOf (0, majorScale, 2.0), keyOf (1, majorScale, 8.0) }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    ASSERT_EQ (model.keySignatures.size(), 2u);
    // The second key's quarter 8 is stored as 4 s; the first, at quarter 2, lies at 1 s, so the
    // lookup at 0 s falls before every key.
    EXPECT_DOUBLE_EQ (model.keySignatures[1].time, 4.0);
    EXPECT_EQ (model.getKeySignatureAt (0.0).rootName, "C");   // before all: the first
    EXPECT_EQ (model.getKeySignatureAt (3.9).rootName, "C");
    EXPECT_EQ (model.getKeySignatureAt (4.0).rootName, "G");

    // A host without key content keeps the default entry; one with no keys leaves the list
    // empty, and lookups give the default entry.
    model.selectMusicalContext (host.addMusicalContext (contentOf (steady120)));
    EXPECT_EQ (model.keySignatures, std::vector<KeySignatureEntry> { KeySignatureEntry() });

    model.selectMusicalContext (host.addMusicalContext (contentOf (steady120, std::nullopt, Keys {})));
    EXPECT_TRUE (model.keySignatures.empty());
    EXPECT_EQ (model.getKeySignatureAt (1.0), KeySignatureEntry());
}

TEST_F (SongDataModelAraTest, BeatsOfThreeFourBars)
{
    // 3/4 at 120 bpm: bar 1 from 0 s, bar 2 from 1.5 s, bar 3 from 3 s.
    auto* context = host.addMusicalContext (contentOf (steady120, Bars { { 3, 4, 0.0 } }));
    SongDataModelAra model;
    model.selectMusicalContext (context);
    std::vector<BeatMarker> beats;

    // 3/4 at 120 bpm gives a beat every 0.5 s, six of them before 2.9 s.
    model.getBeatMarkers (0.0, 2.9, false, false, beats);
    EXPECT_EQ (beatNumbersOf (beats), (std::vector<int> { 1, 2, 3, 1, 2, 3 }));

    for (const auto& b : beats)
        EXPECT_EQ (b.beatsInBar, 3);

    model.getBeatMarkers (0.0, 2.9, true, false, beats);
    // Marker fields as written here: bar, time, beat, beats in bar; asking for bars only keeps
    // each bar's first beat.
    EXPECT_EQ (beats, (std::vector<BeatMarker> { { 1, 0.0, 1, 3 }, { 2, 1.5, 1, 3 } }));

    // A range that ends on the following bar line gives that bar's first beat too.
    model.getBeatMarkers (0.0, 3.0, false, false, beats);
    EXPECT_EQ (beatNumbersOf (beats), (std::vector<int> { 1, 2, 3, 1, 2, 3, 1 }));
    EXPECT_EQ (beats.back(), (BeatMarker { 3, 3.0, 1, 3 }));

    // Widened to whole bars.
    model.getBeatMarkers (1.7, 2.0, true, true, beats);
    // 1.7 .. 2.0 widens to bar 2's 1.5 .. 3.0, and the bar starting at the widened end, 3.0 s,
    // comes too.
    EXPECT_EQ (beats, (std::vector<BeatMarker> { { 2, 1.5, 1, 3 }, { 3, 3.0, 1, 3 } }));
}

TEST_F (SongDataModelAraTest, BarRangesAndGridLengths)
{
    // The 6/8 signature starts at quarter 6, which is 3 s at 120 bpm.
    auto* context = host.addMusicalContext (contentOf (steady120, Bars { { 3, 4, 0.0 }, { 6, 8, 6.0 } }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    // Bars: 0 .. 1.5, 1.5 .. 3.0 in 3/4, then 6/8 bars of 1.5 s from 3.0.
    EXPECT_EQ (model.getBarRange (0.2, 1.6), std::make_pair (0.0, 3.0));
    // An end exactly on the 1.5 s bar line still takes in the bar that starts there.
    EXPECT_EQ (model.getBarRange (0.2, 1.5), std::make_pair (0.0, 3.0));

    model.snapGridLength = 0.25;
    // A 0.25-quarter grid is 0.125 s at 120 bpm; 6/8 splits its three quarters into twelve such
    // cells, so the length stays the same.
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 6), 0.125f);
    EXPECT_FLOAT_EQ (model.getGridLengthAt (3.5, 6), 0.125f);   // 6/8: 3 quarters, 12 cells
    model.snapGridLength = 4.0;
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 6), 1.5f);     // a grid longer than the bar: one cell
    model.snapGridLength.reset();
    // With no grid the length is the whole bar, 1.5 s.
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 6), 1.5f);

    model.selectMusicalContext (host.addMusicalContext (contentOf (steady120)));
    // With tempo but no bar content the length is 0.25 even with no grid set, and bar ranges come
    // back as given.
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 6), 0.25f);
    EXPECT_EQ (model.getBarRange (0.2, 1.6), std::make_pair (0.2, 1.6));
}

TEST_F (SongDataModelAraTest, ContentUpdatesRebuildWhatTheyTouch)
{
    auto* context = host.addMusicalContext (contentOf (steady120, std::nullopt, Keys { keyOf (0, majorScale) }));
    SongDataModelAra model;
    model.selectMusicalContext (context);
    model.snapGridLength = 1.0;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    // Timing only: the cache follows (60 bpm now), and nobody is told.
    host.setMusicalContent (context, contentOf (Tempo { { 0.0, 0.0 }, { 100.0, 100.0 } }, std::nullopt, Keys { keyOf (0, majorScale) }),
                            ara::ContentUpdateFlags::harmonicScopeRemainsUnchanged);
    // At 60 bpm 1.2 s is quarter 1.2, which snaps to quarter 1 at 1.0 s.
    EXPECT_FLOAT_EQ (model.snap (1.2, 6), 1.0f);
    EXPECT_EQ (model.getKeySignatureAt (0.0).rootName, "C");

    // A timing-unchanged update reports only the key change; the StrictMock fails on a timeline
    // notification.
    EXPECT_CALL (listener, keySignaturesChanged());
    host.setMusicalContent (context, contentOf (Tempo { { 0.0, 0.0 }, { 100.0, 100.0 } }, std::nullopt, Keys { keyOf (1, majorScale) }),
                            ara::ContentUpdateFlags::timingScopeRemainsUnchanged);
    EXPECT_EQ (model.getKeySignatureAt (0.0).rootName, "G");
    model.removeListener (&listener);
}

TEST_F (SongDataModelAraTest, DestroyedContextIsDeselectedAndADestroyedModelIsNotCalled)
{
    auto* context = host.addMusicalContext (contentOf (steady120));
    SongDataModelAra model;
    model.selectMusicalContext (context);
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    EXPECT_CALL (listener, songTimelineChanged());
    // Removing the selected context deselects it and reports one timeline change.
    host.removeMusicalContext (context);
    EXPECT_EQ (model.getMusicalContext(), nullptr);
    model.removeListener (&listener);

    auto* other = host.addMusicalContext (contentOf (steady120));
    {
        SongDataModelAra shortLived;
        // shortLived is destroyed while still selected; the update and removal that follow must
        // not reach it.
        shortLived.selectMusicalContext (other);
    }

    // The context no longer knows the destroyed model.
    host.setMusicalContent (other, contentOf (steady120, std::nullopt, Keys {}));
    host.removeMusicalContext (other);
}

TEST_F (SongDataModelAraTest, ExportThatStartsOnATempoEntry)
{
    // 120 bpm to 4 s (quarter 8), then 60 bpm.
    auto* context = host.addMusicalContext (contentOf (Tempo { { 0.0, 0.0 }, { 4.0, 8.0 }, { 8.0, 12.0 } }, Bars { { 4, 4, 0.0 } }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (5.0));
    const auto fromEntry = write (model, notes, 4.0, 20.0);
    // From 4 s, quarter 8, the 60 bpm in force is written at tick 0 and again at 3840, four
    // quarters on, where the entry at quarter 12 lies; the note at 5 s, one 60 bpm quarter later,
    // moves to tick 960. The meter's denominator is written as a power of two, 2 for 4.
    EXPECT_EQ (fromEntry.tracks[0], (Events { tempoAt (0, 1000000), timeSignatureAt (0, 4, 2), tempoAt (3840, 1000000), endOfTrackAt (3840) }));
    EXPECT_DOUBLE_EQ (notes.getEventTime (0), 960.0);

    // Between two entries the earlier one's tempo is written at tick 0.
    juce::MidiMessageSequence none;
    // From 2 s, quarter 4, the 120 bpm in force goes at tick 0, the entry at quarter 8 at 3840 and
    // the one at quarter 12 at 7680.
    const auto between = write (model, none, 2.0, 20.0);
    EXPECT_EQ (between.tracks[0], (Events { tempoAt (0, 500000), timeSignatureAt (0, 4, 2), tempoAt (3840, 1000000),
                                            tempoAt (7680, 1000000), endOfTrackAt (7680) }));
}

TEST_F (SongDataModelAraTest, ExportShiftedToAStartBar)
{
    auto* context = host.addMusicalContext (contentOf (steady120, Bars { { 3, 4, 0.0 } }, Keys { keyOf (2, minorScale) }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0.0));
    notes.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (1.0005));

    MidiExportOptions options;
    options.startBar = 3;
    // The D minor key is written as one flat and minor at the shifted start.
    const auto file = write (model, notes, 0.0, 10.0, options);

    // Two 3/4 bars at 960 ticks per quarter: 5760 ticks.
    EXPECT_EQ (file.tracks[0], (Events { tempoAt (5760, 500000), timeSignatureAt (5760, 3, 2), keySignatureAt (5760, -1, 1), endOfTrackAt (5760) }));
    EXPECT_DOUBLE_EQ (notes.getEventTime (0), 5760.0);
    // Notes keep their fraction of a tick; the file rounds it.
    EXPECT_NEAR (notes.getEventTime (1), 5760.0 + 1920.96, 1.0e-6);
    // The note-off's 1.0005 s is quarter 2.001, 1920.96 ticks; in the file it sits 1921 ticks past
    // the shift.
    EXPECT_EQ (file.tracks[1][1].tick, 5760 + 1921);

    options.shiftToStartBar = false;
    options.includeKeySignatures = false;
    juce::MidiMessageSequence none;
    // Without the shift the start is tick 0, and without key signatures the conductor track holds
    // only tempo and meter.
    EXPECT_EQ (write (model, none, 0.0, 10.0, options).tracks[0], (Events { tempoAt (0, 500000), timeSignatureAt (0, 3, 2), endOfTrackAt (0) }));
}

TEST_F (SongDataModelAraTest, ExportWithoutHostContentAndWithDuplicateEntries)
{
    SongDataModelAra model;
    // A context with no content still exports 120 bpm and 4/4 at tick 0.
    model.selectMusicalContext (host.addMusicalContext());
    juce::MidiMessageSequence none;
    EXPECT_EQ (write (model, none, 1.0, 10.0).tracks[0], (Events { tempoAt (0, 500000), timeSignatureAt (0, 4, 2), endOfTrackAt (0) }));

    // Two entries at the same time at the start of the list: the first adds nothing.
    model.selectMusicalContext (host.addMusicalContext (contentOf (Tempo { { 0.0, 0.0 }, { 0.0, 0.0 }, { 2.0, 4.0 } }, Bars {})));
    // The entry at 2 s is quarter 4, tick 3840, written again though its tempo is unchanged.
    EXPECT_EQ (write (model, none, 0.0, 10.0).tracks[0], (Events { tempoAt (0, 500000), timeSignatureAt (0, 4, 2), tempoAt (3840, 500000), endOfTrackAt (3840) }));
}

TEST_F (SongDataModelAraTest, ExportKeySignaturesInRange)
{
    // Keys arrive out of time order: quarter 8, quarter 0, quarter 40.
    auto* context = host.addMusicalContext (contentOf (steady120, Bars { { 4, 4, 0.0 } },
                                                       Keys { keyOf (1, majorScale, 8.0), keyOf (2, minorScale, 0.0), keyOf (-3, majorScale, 40.0) }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    // From 2 s: D minor (before the start) at tick 0, G major at quarter 8, E flat beyond the end.
    juce::MidiMessageSequence none;
    // Start 2 s is quarter 4: D minor, in force there, becomes one flat minor at tick 0; G at
    // quarter 8 becomes one sharp major at 3840; E flat at quarter 40, 20 s, lies past the 10 s
    // end and is dropped.
    EXPECT_EQ (write (model, none, 2.0, 10.0).tracks[0],
               (Events { tempoAt (0, 500000), timeSignatureAt (0, 4, 2), keySignatureAt (0, -1, 1), keySignatureAt (3840, 1, 0), endOfTrackAt (3840) }));
}

TEST_F (SongDataModelAraTest, IndependentReaderSeesKeysAndMeters)
{
    auto* context = host.addMusicalContext (contentOf (steady120, Bars { { 6, 8, 0.0 } }, Keys { keyOf (-3, minorScale) }));
    SongDataModelAra model;
    model.selectMusicalContext (context);

    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90).withTimeStamp (0.5));
    notes.addEvent (juce::MidiMessage::noteOff (1, 64).withTimeStamp (1.0));
    write (model, notes, 0.0, 10.0);

    // A reader outside the project's own parser must see the same tempo, meter and key.
    const auto json = testsupport::readWithMido (exportFile());
    ASSERT_TRUE (json.isObject());
    const auto& conductor = *json["tracks"][0].getArray();
    ASSERT_EQ (conductor.size(), 4);
    EXPECT_EQ (conductor[0]["tempo"].toString(), "500000");
    EXPECT_EQ (conductor[1]["numerator"].toString() + "/" + conductor[1]["denominator"].toString(), "6/8");
    EXPECT_EQ (conductor[2]["key"].toString(), "Ebm");  // six flats, minor
    // The note at 0.5 s is quarter 1, tick 960.
    EXPECT_EQ (json["tracks"][1][0]["tick"].toString(), "960");
}
