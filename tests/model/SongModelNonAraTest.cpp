#include "model/SongModelNonAra.h"
#include "support/LogCapture.h"
#include "support/model/SimulatedHostTransport.h"
#include "support/model/SongModelFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using testsupport::beatNumbersOf;
using testsupport::snapshotAtBarStart;

namespace
{
std::vector<double> beatTimesOf (const std::vector<BeatMarker>& markers)
{
    std::vector<double> times;

    for (const auto& m : markers)
        times.push_back (m.time);

    return times;
}

/** Snapshots with finite values that have no place on a timeline. */
std::vector<std::pair<const char*, TransportSnapshot>> absurdSnapshots()
{
    const auto at = [] (double time, double ppq, double barStart, double bpm, int numerator, int denominator)
    {
        auto snapshot = snapshotAtBarStart (time, barStart, bpm, numerator, denominator, 1);
        snapshot.ppqPosition = ppq;
        return snapshot;
    };

    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    return {
        { "stepped-back bar start infinite", at (1.0, 1.0e300, 2.0e300, 120.0, 1, 2147483647) },
        { "bar start in seconds infinite", at (1.0, 1.7e308, -1.7e308, 120.0, 4, 4) },
        { "bar start beyond 1e7 s", at (1.0, 1.0e9, 0.0, 120.0, 4, 4) },
        { "time beyond 1e7 s", at (2.0e7, 0.0, 0.0, 120.0, 4, 4) },
        { "time beyond 1e7 s, its bar start on the timeline", at (2.0e7, 3.0e7, 0.0, 120.0, 4, 4) },
        { "time before -1e7 s", at (-1.5e7, 0.0, 0.0, 120.0, 4, 4) },
        { "a bar too long for a number", at (1.0, 0.0, 0.0, 1.0e-310, 4, 4) },
        { "quarters across the timeline too many for a number", at (1.0, 0.0, 0.0, 1.0e303, 4, 4) },
        { "time not a number", at (nan, 0.0, 0.0, 120.0, 4, 4) },
        { "bar start not a number", at (1.0, 0.0, nan, 120.0, 4, 4) },
    };
}

/** Two bars of 4/4 from bar 1 at 0 s, then 3/4 from bar 3 at 4.0 s, all at 120 bpm:
    bars 0 (-2 .. 0), 1, 2 (0 .. 4) in 4/4 and 3 (4 .. 5.5), 4 (5.5 .. 7) in 3/4. */
std::vector<TransportSnapshot> fourFourThenThreeFour()
{
    return { snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
             snapshotAtBarStart (4.0, 8.0, 120.0, 3, 4, 3) };
}
} // namespace

TEST (SongModelNonAra, CaptureThatBeganInBarFive)
{
    SongModelNonAra model;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);
    EXPECT_CALL (listener, songTimelineChanged()).Times (1);

    auto inBar = snapshotAtBarStart (8.0, 16.0, 120.0, 4, 4, 5);
    auto laterInBar = inBar;
    laterInBar.timeSeconds = 9.0;
    laterInBar.ppqPosition = 18.0;
    model.addTransportSnapshots ({ inBar, laterInBar });
    model.removeListener (&listener);

    EXPECT_EQ (model.getTempoMap(), (std::vector<TempoMapEntry> { { 8.0, 120.0, 0.0 } }));
    EXPECT_EQ (model.getMeterMap(), (std::vector<MeterMapEntry> { { 8.0, 4, 4 } }));

    const auto& bars = model.getBarGrid();
    ASSERT_EQ (bars.size(), 7u);

    for (size_t i = 0; i < bars.size(); ++i)
    {
        EXPECT_EQ (bars[i].index, (int) i);
        EXPECT_DOUBLE_EQ (bars[i].start, -2.0 + 2.0 * (double) i);
        EXPECT_DOUBLE_EQ (bars[i].end, bars[i].start + 2.0);
    }

    EXPECT_DOUBLE_EQ (model.secondsToQuarters (9.0), 2.0);
    EXPECT_DOUBLE_EQ (model.secondsToQuarters (3.0), 0.0);
    EXPECT_DOUBLE_EQ (model.quartersToSeconds (2.0), 9.0);
    EXPECT_DOUBLE_EQ (model.quartersToSeconds (-1.0), 8.0);

    std::vector<BeatMarker> beats;
    model.getBeatMarkers (8.0, 9.9, false, false, beats);
    EXPECT_EQ (beats, (std::vector<BeatMarker> { { 5, 8.0, 1, 4 }, { 5, 8.5, 2, 4 }, { 5, 9.0, 3, 4 }, { 5, 9.5, 4, 4 } }));
}

TEST (SongModelNonAra, ABarStartAheadOfThePositionIsSteppedBackByWholeBarsButNotBelowZero)
{
    struct Case
    {
        const char* what;
        TransportSnapshot snapshot;
        double barStart;    // when the snapshot's bar began, in seconds
        int barNumber;      // the bar that begins there
    };

    const auto at = [] (double time, double ppq, double barStart, int numerator, int denominator, int bar)
    {
        auto snapshot = snapshotAtBarStart (time, barStart, 120.0, numerator, denominator, bar);
        snapshot.ppqPosition = ppq;
        return snapshot;
    };

    const Case cases[] {
        { "one bar ahead in pre-roll", at (0.0, -0.074, 4.0, 4, 4, 2), 0.037, 1 },
        { "one bar ahead later on", at (10.011, 20.022, 24.0, 4, 4, 7), 10.0, 6 },
        { "two bars ahead in 3/4", at (5.0, 10.0, 15.0, 3, 4, 6), 4.5, 4 },
        { "a sound bar start", at (5.0, 10.0, 8.0, 4, 4, 3), 4.0, 3 },
        { "ahead, but a bar back would be below 0", at (0.0, -0.5, 2.0, 4, 4, 1), 1.25, 1 },
    };

    for (const auto& c : cases)
    {
        SongModelNonAra model;
        model.addTransportSnapshots ({ c.snapshot });

        ASSERT_EQ (model.getTempoMap().size(), 1u) << c.what;
        EXPECT_NEAR (model.getTempoMap().front().time, c.barStart, 1.0e-9) << c.what;
        EXPECT_NEAR (model.getMeterMap().front().time, c.barStart, 1.0e-9) << c.what;

        std::vector<BeatMarker> bars;
        model.getBeatMarkers (c.barStart + 0.01, c.barStart + 0.02, true, false, bars);
        ASSERT_EQ (bars.size(), 1u) << c.what;
        EXPECT_NEAR (bars[0].time, c.barStart, 1.0e-9) << c.what;
        EXPECT_EQ (bars[0].barIndex, c.barNumber) << c.what;

        EXPECT_EQ (model.getSnapshots(), std::vector<TransportSnapshot> { c.snapshot }) << c.what << ": stored as the host gave it";
    }
}

TEST (SongModelNonAra, ArdoursBarOneStartsAtItsQuarterZeroAlsoInAProjectSavedBefore)
{
    const auto hostSnapshots = testsupport::ardourSnapshots();
    SongModelNonAra captured;
    captured.addTransportSnapshots (hostSnapshots);

    // A project saved before holds the host's values as they came.
    const auto block = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, hostSnapshots);
    juce::MemoryInputStream in (block, false);
    SongModelNonAra loaded;
    ASSERT_TRUE (loaded.readState (in));

    for (const auto* model : { &captured, &loaded })
    {
        SCOPED_TRACE (model == &captured ? "captured" : "loaded");
        EXPECT_EQ (model->getSnapshots(), hostSnapshots);
        ASSERT_EQ (model->getTempoMap().size(), 1u);
        EXPECT_NEAR (model->getTempoMap().front().time, 0.037, 1.0e-9);

        // The ruler's bar lines.
        std::vector<BeatMarker> bars;
        model->getBeatMarkers (0.5, 2.5, true, false, bars);
        ASSERT_EQ (bars.size(), 2u);
        EXPECT_EQ (bars[0].barIndex, 1);
        EXPECT_NEAR (bars[0].time, 0.037, 1.0e-9);
        EXPECT_EQ (bars[1].barIndex, 2);
        EXPECT_NEAR (bars[1].time, 2.037, 1.0e-9);

        EXPECT_NEAR (model->secondsToQuarters (0.037), 0.0, 1.0e-9);
        EXPECT_NEAR (model->secondsToQuarters (2.037), 4.0, 1.0e-9);
        EXPECT_NEAR (model->quartersToSeconds (4.0), 2.037, 1.0e-9);
        EXPECT_EQ (model->secondsToQuarters (0.0), 0.0) << "nothing before the first snapshot is known";
    }

    juce::MemoryOutputStream rewritten;
    ASSERT_TRUE (loaded.writeState (rewritten));
    EXPECT_EQ (rewritten.getMemoryBlock(), block) << "the host's values are saved again as they came";
}

TEST (SongModelNonAra, FreshModelRunsAt120FromZero)
{
    SongModelNonAra model;

    EXPECT_DOUBLE_EQ (model.secondsToQuarters (3.0), 6.0);
    EXPECT_DOUBLE_EQ (model.quartersToSeconds (3.0), 1.5);
    EXPECT_FLOAT_EQ (model.getGridLengthAt (1.0, 0), 0.25f);
    EXPECT_EQ (model.getBarRange (1.0, 2.0), std::make_pair (1.0, 2.0));

    std::vector<BeatMarker> beats { BeatMarker() };
    model.getBeatMarkers (0.0, 10.0, false, true, beats);
    EXPECT_TRUE (beats.empty());

    EXPECT_EQ (model.getKeySignatureAt (5.0), KeySignatureEntry());
    EXPECT_EQ (model.getKeySignatureAt (5.0).keyName, "C Ionion");
}

TEST (SongModelNonAra, MergeKeepsTheLaterOfCloseRecordsAndIsIdempotent)
{
    SongModelNonAra model;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    auto first = snapshotAtBarStart (1.0, 2.0, 120.0, 4, 4, 1);
    auto close = snapshotAtBarStart (1.0000005, 2.0, 100.0, 4, 4, 1);
    auto early = snapshotAtBarStart (0.5, 1.0, 120.0, 4, 4, 1);

    EXPECT_CALL (listener, songTimelineChanged()).Times (2);
    model.addTransportSnapshots ({ first, close, early });
    ASSERT_EQ (model.getSnapshots(), (std::vector<TransportSnapshot> { early, close }));

    model.addTransportSnapshots ({ early, close });
    EXPECT_EQ (model.getSnapshots(), (std::vector<TransportSnapshot> { early, close }));

    // An empty merge changes nothing and tells nobody.
    model.addTransportSnapshots ({});
    model.removeListener (&listener);
}

// A capture's records replace the earlier ones over the host timeline it saw, and only
// there: a second capture of bars 5 to 8 leaves the records before bar 5 and after bar 8 as
// they were. Merging the same records over the same span again changes nothing.
TEST (SongModelNonAra, ASecondCaptureReplacesTheRecordsInItsSpanOnly)
{
    // Records 11 ms into each bar, as Ardour's; the second capture's 5 ms into bars 5 to 8.
    const auto inBar = [] (int bar, double offset)
    {
        auto snapshot = snapshotAtBarStart ((bar - 1) * 2.0 + offset, (bar - 1) * 4.0, 120.0, 4, 4, bar);
        snapshot.ppqPosition += offset * 2.0;
        return snapshot;
    };

    std::vector<TransportSnapshot> first, second;

    for (int bar = 1; bar <= 12; ++bar)
        first.push_back (inBar (bar, 0.011));

    for (int bar = 5; bar <= 8; ++bar)
        second.push_back (inBar (bar, 0.005));

    SongModelNonAra model;
    model.addTransportSnapshots (first, { -0.037, 24.0 });
    const juce::Range<double> secondSpan { 8.005, 16.0 };
    model.addTransportSnapshots (second, secondSpan);

    std::vector<TransportSnapshot> expected (first.begin(), first.begin() + 4);
    expected.insert (expected.end(), second.begin(), second.end());
    expected.insert (expected.end(), first.begin() + 8, first.end());
    EXPECT_EQ (model.getSnapshots(), expected);

    model.addTransportSnapshots (second, secondSpan);
    EXPECT_EQ (model.getSnapshots(), expected);

    // The span's end is where the capture stopped: a record there was not seen again.
    model.addTransportSnapshots (second, { secondSpan.getStart(), first[8].timeSeconds });
    EXPECT_EQ (model.getSnapshots(), expected);
}

// A capture whose span begins at or before the song's start renews the count-in's records
// before time 0, and only those: the song's first record, at 0 s, stays when the capture
// stopped inside the count-in. A merge without a span (nothing captured) renews nothing.
TEST (SongModelNonAra, OnlyACaptureFromTheSongsStartRenewsTheCountIn)
{
    const auto countIn = snapshotAtBarStart (-1.5, -3.0, 120.0, 3, 4, 0);
    const auto barOne = snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1);
    const auto barTwo = snapshotAtBarStart (2.0, 4.0, 120.0, 4, 4, 2);
    const auto barThree = snapshotAtBarStart (4.0, 8.0, 120.0, 4, 4, 3);
    const auto shorterCountIn = snapshotAtBarStart (-1.0, -2.0, 120.0, 2, 4, 0);

    struct Case
    {
        const char* what;
        std::vector<TransportSnapshot> records;
        juce::Range<double> span;
        std::vector<TransportSnapshot> expected;
    };

    const Case cases[] {
        { "no span", { barThree }, {}, { countIn, barOne, barTwo, barThree } },
        { "an empty span before the start", { barThree }, { -1.0, -1.0 }, { countIn, barOne, barTwo, barThree } },
        { "stopped inside the count-in", { shorterCountIn }, { -1.0, -0.25 }, { shorterCountIn, barOne, barTwo } },
    };

    for (const auto& c : cases)
    {
        SongModelNonAra model;
        model.addTransportSnapshots ({ countIn, barOne, barTwo }, { -1.5, 3.0 });
        model.addTransportSnapshots (c.records, c.span);
        EXPECT_EQ (model.getSnapshots(), c.expected) << c.what;
    }
}

// However long the count-in, bar 1 starts at quarter 0 and the grid reaches the last bar the
// capture saw, from a host that reports the last bar start at or before the position and
// from one that reports it a bar ahead (Ardour). 120 bpm in 4/4, captured to 6 s.
TEST (SongModelNonAra, ACountInOfAnyLengthLeavesBarOneAtQuarterZero)
{
    using Host = testsupport::SimulatedHostTransport;

    for (const auto barStarts : { Host::BarStarts::atOrBefore, Host::BarStarts::oneAhead })
    {
        for (const auto preRollBars : { 0.5, 1.0, 1.25, 2.0, 2.5 })
        {
            SCOPED_TRACE (testing::Message() << "pre-roll of " << preRollBars << " bars, bar starts "
                                             << (barStarts == Host::BarStarts::oneAhead ? "a bar ahead" : "at or before"));
            Host host;
            host.barStarts = barStarts;
            host.preRollSamples = (juce::int64) (preRollBars * 2.0 * host.sampleRate);
            const auto capture = host.capture();

            SongModelNonAra model;
            model.addTransportSnapshots (capture.snapshots, capture.span);

            std::vector<BeatMarker> bars;
            model.getBeatMarkers (0.001, 5.9, true, false, bars);
            ASSERT_FALSE (bars.empty());
            EXPECT_EQ (bars.front().barIndex, 1);
            EXPECT_THAT (beatTimesOf (bars), testing::Pointwise (testing::DoubleNear (1.0e-9), { 0.0, 2.0, 4.0 }));
        }
    }
}

// An entry that rounding placed a hair after the bar line of its change still holds for
// that bar: 3 bars at 120 bpm, then 90 bpm from quarter 12 (6 s), in host blocks of any size.
TEST (SongModelNonAra, ATempoChangeHoldsForTheBarItBeginsWhateverTheBlockSize)
{
    for (const auto blockSize : { 441, 512, 480, 1024, 333, 128 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        testsupport::SimulatedHostTransport host;
        host.sampleRate = 44100.0;
        host.blockSize = blockSize;
        host.song = { { 0.0, 120.0, 4, 4 }, { 12.0, 90.0, 4, 4 } };
        host.endSeconds = 10.0;
        const auto capture = host.capture();

        SongModelNonAra model;
        model.addTransportSnapshots (capture.snapshots, capture.span);

        std::vector<BeatMarker> bars;
        model.getBeatMarkers (0.001, 9.0, true, false, bars);
        EXPECT_THAT (beatTimesOf (bars),
                     testing::Pointwise (testing::DoubleNear (1.0e-9), { 0.0, 2.0, 4.0, 6.0, 6.0 + 8.0 / 3.0 }));
    }
}

// A host without a bar count numbers each record's bar as if its meter had held from quarter 0,
// so after a change to longer bars the numbers fall short of the bars played. Captured 0-24 s
// at 120 bpm, every second lies in a bar and the bars start where the song's meters put them.
TEST (SongModelNonAra, BarsReachTheCapturesEndThroughMeterChanges)
{
    using Section = testsupport::SimulatedHostTransport::Section;

    struct Case
    {
        const char* what;
        std::vector<Section> song;
    };

    const Case cases[] {
        { "8 bars of 2/4, then 4/4", { { 0.0, 120.0, 2, 4 }, { 16.0, 120.0, 4, 4 } } },
        { "8 bars of 3/4, then 4/4", { { 0.0, 120.0, 3, 4 }, { 24.0, 120.0, 4, 4 } } },
        { "4 bars of 4/4, 4 of 7/8, then 4/4", { { 0.0, 120.0, 4, 4 }, { 16.0, 120.0, 7, 8 }, { 30.0, 120.0, 4, 4 } } },
        { "8 bars of 6/8, then 4/4", { { 0.0, 120.0, 6, 8 }, { 24.0, 120.0, 4, 4 } } },
        { "4/4 throughout", { { 0.0, 120.0, 4, 4 } } },
    };

    constexpr auto captureEnd = 24.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        testsupport::SimulatedHostTransport host;
        host.song = c.song;
        host.endSeconds = captureEnd;
        const auto capture = host.capture();

        SongModelNonAra model;
        model.addTransportSnapshots (capture.snapshots, capture.span);

        // The song's bar lines before the capture's end: each section's bars from its first
        // quarter to the next section's, at 2 quarters a second.
        std::vector<double> songBarStarts;

        for (size_t i = 0; i < c.song.size(); ++i)
        {
            const auto sectionEnd = i + 1 < c.song.size() ? c.song[i + 1].fromQuarter : captureEnd * 2.0;
            const auto barQuarters = TransportSnapshotBars::quartersPerBar (c.song[i].numerator, c.song[i].denominator);

            for (auto quarter = c.song[i].fromQuarter; quarter < sectionEnd; quarter += barQuarters)
                songBarStarts.push_back (quarter / 2.0);
        }

        std::vector<BeatMarker> bars;
        model.getBeatMarkers (0.0, captureEnd - 0.001, true, false, bars);
        EXPECT_THAT (beatTimesOf (bars), testing::Pointwise (testing::DoubleNear (1.0e-9), songBarStarts));

        for (size_t i = 0; i < bars.size(); ++i)
            EXPECT_EQ (bars[i].barIndex, (int) i + 1);

        const auto& grid = model.getBarGrid();

        for (auto second = 0.0; second < captureEnd; second += 1.0)
            EXPECT_TRUE (std::any_of (grid.begin(), grid.end(), [second] (const BarGridEntry& bar)
                                      { return bar.start <= second && second < bar.end; }))
                << second << " s lies in no bar";
    }
}

// A record whose bars outlast the timeline, or whose bars before its own reach past it, has no
// place on it: refused like the other absurd records, so the bars of the sound ones show.
TEST (SongModelNonAra, ARecordWhoseBarsOutlastTheTimelineIsRefused)
{
    struct Case
    {
        const char* what;
        double bpm;
        int numerator, denominator, bar;
    };

    const Case cases[] {
        { "bar 1000 at 1e-303 bpm", 1.0e-303, 4, 4, 1000 },
        { "bar 100000 of 128/1 at 1e-300 bpm", 1.0e-300, 128, 1, 100000 },
        { "bar 1 at 1e-303 bpm", 1.0e-303, 4, 4, 1 },
    };

    std::vector<TransportSnapshot> sound;

    for (int bar = 2; bar <= 5; ++bar)
        sound.push_back (snapshotAtBarStart ((bar - 1) * 2.0, (bar - 1) * 4.0, 120.0, 4, 4, bar));

    for (const auto& c : cases)
    {
        auto records = sound;
        records.insert (records.begin(), snapshotAtBarStart (0.0, 0.0, c.bpm, c.numerator, c.denominator, c.bar));

        SongModelNonAra merged, stored;
        testsupport::LogCapture log;
        merged.addTransportSnapshots (records);

        const auto block = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, records);
        juce::MemoryInputStream in (block, false);
        ASSERT_TRUE (stored.readState (in)) << c.what;
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 2) << c.what;

        for (const auto* model : { &merged, &stored })
        {
            EXPECT_EQ (model->getSnapshots(), sound) << c.what;

            std::vector<BeatMarker> bars;
            model->getBeatMarkers (2.001, 8.001, true, false, bars);
            EXPECT_THAT (beatTimesOf (bars), testing::Pointwise (testing::DoubleNear (1.0e-9), { 2.0, 4.0, 6.0, 8.0 }))
                << c.what;
        }
    }
}

// A bar exactly as long as the timeline still fits on it: 4/4 at 2.4e-5 bpm is 1e7 s.
TEST (SongModelNonAra, ARecordWhoseBarIsAsLongAsTheTimelineIsAccepted)
{
    const std::vector<TransportSnapshot> records { snapshotAtBarStart (0.0, 0.0, 2.4e-5, 4, 4, 1) };
    ASSERT_EQ (records.front().numerator * 4.0 / records.front().denominator * 60.0 / records.front().bpm, 1.0e7);

    SongModelNonAra merged, stored;
    testsupport::LogCapture log;
    merged.addTransportSnapshots (records);

    const auto block = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, records);
    juce::MemoryInputStream in (block, false);
    ASSERT_TRUE (stored.readState (in));
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 0);

    for (const auto* model : { &merged, &stored })
    {
        EXPECT_EQ (model->getSnapshots(), records);
        EXPECT_EQ (model->getBarRange (1.0, 2.0), std::make_pair (0.0, 1.0e7));
    }
}

// Finite values that a damaged state or host gives, whose bar start, bar or quarters have no
// place on a timeline, are refused with one log line; the other records are merged as ever.
TEST (SongModelNonAra, SnapshotsTheTimelineCannotPlaceAreRefused)
{
    const auto good = fourFourThenThreeFour();
    SongModelNonAra reference;
    reference.addTransportSnapshots (good);

    for (const auto& [what, absurd] : absurdSnapshots())
    {
        SongModelNonAra model;
        testsupport::LogCapture log;
        model.addTransportSnapshots ({ good[0], absurd, good[1] });

        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1) << what;
        EXPECT_EQ (model.getSnapshots(), good) << what;
        EXPECT_EQ (model.getTempoMap(), reference.getTempoMap()) << what;
        EXPECT_EQ (model.getBarGrid(), reference.getBarGrid()) << what;
    }
}

// A stored block with such records loads without them, with one log line for the block.
TEST (SongModelNonAra, StoredSnapshotsTheTimelineCannotPlaceAreSkipped)
{
    const auto good = fourFourThenThreeFour();
    auto stored = good;

    for (const auto& entry : absurdSnapshots())
        stored.insert (stored.begin() + 1, entry.second);

    const auto block = testsupport::makeSongStateBlock (1, 480, KeySignatureEntry(), {}, stored);
    juce::MemoryInputStream in (block, false);
    SongModelNonAra model;
    testsupport::LogCapture log;
    ASSERT_TRUE (model.readState (in));

    EXPECT_EQ (in.getPosition(), (juce::int64) block.getSize());
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1);
    EXPECT_EQ (model.getSnapshots(), good);
    EXPECT_EQ (model.getTicksPerQuarter(), 480);
}

TEST (SongModelNonAra, OddHostValuesCountAsDefaults)
{
    SongModelNonAra model;
    auto odd = snapshotAtBarStart (0.0, 0.0, 0.0, 0, 0, 1);
    auto nonFinite = odd;
    nonFinite.timeSeconds = std::numeric_limits<double>::quiet_NaN();
    model.addTransportSnapshots ({ odd, nonFinite });

    EXPECT_EQ (model.getSnapshots().size(), 1u);
    EXPECT_EQ (model.getTempoMap(), (std::vector<TempoMapEntry> { { 0.0, 120.0, 0.0 } }));
    EXPECT_EQ (model.getMeterMap(), (std::vector<MeterMapEntry> { { 0.0, 4, 4 } }));
}

TEST (SongModelNonAra, SmallTempoJitterAddsNoEntry)
{
    for (const auto& [newTempo, expectedEntries] : { std::pair { 120.005, 1u }, std::pair { 120.02, 2u } })
    {
        SongModelNonAra model;
        // The change is recorded 1.5 beats into the bar that starts at 4.0 s.
        auto changed = snapshotAtBarStart (4.0 + 1.5 * 60.0 / newTempo, 8.0, newTempo, 4, 4, 3);
        changed.ppqPosition = 9.5;
        model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1), changed });

        const auto& tempo = model.getTempoMap();
        ASSERT_EQ (tempo.size(), expectedEntries) << newTempo;

        if (expectedEntries == 2)
        {
            EXPECT_NEAR (tempo[1].time, 4.0, 1.0e-12);
            EXPECT_DOUBLE_EQ (tempo[1].bpm, 120.02);
            EXPECT_NEAR (tempo[1].quarters, 8.0, 1.0e-12);
        }
    }
}

TEST (SongModelNonAra, TempoChangesConvertPiecewise)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                   snapshotAtBarStart (4.0, 8.0, 60.0, 4, 4, 3) });

    // Query far apart and back again: the remembered lookup positions change no answer.
    for (auto t : { 5.0, 1.0, 7.0, 0.5, 4.0, 3.999 })
        EXPECT_DOUBLE_EQ (model.secondsToQuarters (t), t <= 4.0 ? t * 2.0 : 8.0 + (t - 4.0)) << t;

    for (auto q : { 9.0, 2.0, 8.0, 12.0 })
        EXPECT_DOUBLE_EQ (model.quartersToSeconds (q), q <= 8.0 ? q / 2.0 : 4.0 + (q - 8.0)) << q;
}

TEST (SongModelNonAra, GridLengthPerBar)
{
    struct GridCase
    {
        std::optional<double> grid;
        double time;
        float expected;
    };

    const GridCase cases[] = {
        { std::nullopt, 1.0, 2.0f },      // a whole 4/4 bar
        { std::nullopt, 4.5, 1.5f },      // a whole 3/4 bar
        { std::nullopt, 100.0, 1.5f },    // after the grid: the last bar
        { std::nullopt, -5.0, 1.5f },     // before the grid: the last bar
        { 0.25, 1.0, 0.125f },
        { 0.25, 4.5, 0.125f },
        { 4.0, 4.5, 1.5f },               // a grid longer than the bar gives one cell
    };

    SongModelNonAra model;
    model.addTransportSnapshots (fourFourThenThreeFour());

    for (const auto& c : cases)
    {
        model.snapGridLength = c.grid;
        EXPECT_FLOAT_EQ (model.getGridLengthAt (c.time, 6), c.expected) << c.time;
    }
}

TEST (SongModelNonAra, GridLengthCountsQuartersInEighthNoteBars)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 6, 8, 1) });
    model.snapGridLength = 0.25;

    // A 6/8 bar at 120 bpm lasts 1.5 s: 12 sixteenths of 0.125 s.
    EXPECT_FLOAT_EQ (model.getGridLengthAt (0.5, 6), 0.125f);
}

TEST (SongModelNonAra, BarRanges)
{
    SongModelNonAra model;
    model.addTransportSnapshots (fourFourThenThreeFour());

    EXPECT_EQ (model.getBarRange (0.5, 1.0), std::make_pair (0.0, 2.0));
    EXPECT_EQ (model.getBarRange (2.5, 4.0), std::make_pair (2.0, 4.0));
    EXPECT_EQ (model.getBarRange (3.0, 5.0), std::make_pair (2.0, 5.5));
    EXPECT_EQ (model.getBarRange (-10.0, -5.0), std::make_pair (-10.0, -5.0));
    EXPECT_EQ (model.getBarRange (3.0, 3.0), std::make_pair (3.0, 3.0));
    EXPECT_EQ (model.getBarRange (-10.0, 100.0), std::make_pair (-2.0, 7.0));
}

TEST (SongModelNonAra, BeatMarkers)
{
    SongModelNonAra model;
    model.addTransportSnapshots (fourFourThenThreeFour());
    std::vector<BeatMarker> beats;

    // From the start of the first 3/4 bar to just before the end of the next.
    model.getBeatMarkers (4.0, 6.9, false, false, beats);
    EXPECT_EQ (beatNumbersOf (beats), (std::vector<int> { 1, 2, 3, 1, 2, 3 }));

    for (const auto& b : beats)
        EXPECT_EQ (b.beatsInBar, 3);

    model.getBeatMarkers (4.0, 6.9, true, false, beats);
    EXPECT_EQ (beats, (std::vector<BeatMarker> { { 3, 4.0, 1, 3 }, { 4, 5.5, 1, 3 } }));

    // A range that ends on a bar line includes the bar starting there.
    model.getBeatMarkers (2.5, 4.0, true, false, beats);
    EXPECT_EQ (beatTimesOf (beats), (std::vector<double> { 2.0, 4.0 }));

    // Widened to whole bars, then walked; the bar that starts at the widened end is walked too.
    model.getBeatMarkers (0.75, 1.25, false, true, beats);
    EXPECT_EQ (beatTimesOf (beats), (std::vector<double> { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5 }));

    model.getBeatMarkers (3.0, 3.0, false, true, beats);
    EXPECT_TRUE (beats.empty());
}

TEST (SongModelNonAra, BeatsSplitEighthNoteBarsEvenly)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 6, 8, 1) });
    std::vector<BeatMarker> beats;

    model.getBeatMarkers (0.0, 1.4, false, false, beats);
    EXPECT_EQ (beatTimesOf (beats), (std::vector<double> { 0.0, 0.25, 0.5, 0.75, 1.0, 1.25 }));
}

TEST (SongModelNonAra, HugeBarNumbersAndNumeratorsStayBounded)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 100000000, 4, 1),
                                   snapshotAtBarStart (10.0, 20.0, 120.0, 4, 4, std::numeric_limits<int>::max()) });

    EXPECT_EQ (model.getBarGrid().size(), 100002u);
    EXPECT_EQ (model.getMeterMap().front().numerator, 128);

    std::vector<BeatMarker> beats;
    model.getBeatMarkers (0.0, 1.0, false, false, beats);
    EXPECT_EQ (beats.size(), 128u);
}

// The grid reaches the last record's bar, but never beyond its bound of bars: a record far
// along the timeline at a sound tempo would otherwise ask for millions.
TEST (SongModelNonAra, TheGridReachesTheLastRecordWithinItsBoundOfBars)
{
    struct Case
    {
        const char* what;
        std::vector<TransportSnapshot> records;
        double lastTime;
        bool reachesIt;
    };

    const Case cases[] {
        // Bars numbered as if 4/4 had held from quarter 0 after 8 bars of 2/4: the last
        // record lies exactly on the line of bar 11, which it numbers 7.
        { "a last record on a bar line past its numbered bar",
          { snapshotAtBarStart (0.0, 0.0, 120.0, 2, 4, 1), snapshotAtBarStart (8.0, 16.0, 120.0, 4, 4, 5),
            snapshotAtBarStart (12.0, 24.0, 120.0, 4, 4, 7) },
          12.0, true },
        { "a record at 0 s and one at 9,000,000 s",
          { snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1), snapshotAtBarStart (9.0e6, 1.8e7, 120.0, 4, 4, 2) },
          9.0e6, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SongModelNonAra model;
        model.addTransportSnapshots (c.records);
        ASSERT_EQ (model.getSnapshots().size(), c.records.size());

        const auto& grid = model.getBarGrid();
        EXPECT_LE (grid.size(), 100002u);
        EXPECT_EQ (std::any_of (grid.begin(), grid.end(), [&c] (const BarGridEntry& bar)
                                { return bar.start <= c.lastTime && c.lastTime < bar.end; }),
                   c.reachesIt);
    }
}

// Bar 0 lies no further back than the grid's bars reach: a first record claiming the largest
// bar a host can give still leaves bar lines over the song.
TEST (SongModelNonAra, AFirstRecordClaimingAHugeBarStillLeavesBarLinesOverTheSong)
{
    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, std::numeric_limits<int>::max()),
                                   snapshotAtBarStart (2.0, 4.0, 120.0, 4, 4, 2) });

    std::vector<BeatMarker> bars;
    model.getBeatMarkers (0.001, 3.9, true, false, bars);
    EXPECT_THAT (beatTimesOf (bars), testing::Pointwise (testing::DoubleNear (1.0e-9), { 0.0, 2.0 }));
}

TEST (SongModelNonAra, StateBlockLayout)
{
    SongModelNonAra model;
    juce::MemoryOutputStream out;
    ASSERT_TRUE (model.writeState (out));

    EXPECT_EQ (out.getMemoryBlock(), testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, {}));
}

TEST (SongModelNonAra, StateRoundTrip)
{
    const KeySignatureEntry current { 0.0, "Bb", "Bb", 1 };
    const std::vector<KeySignatureEntry> keys { { 0.0, "D", "D", 0 }, { 6.0, "Fm", "Fm", 1 } };
    auto snapshots = fourFourThenThreeFour();
    snapshots[1].timeSamples = 12345;   // not stored

    const auto block = testsupport::makeSongStateBlock (1, 480, current, keys, snapshots);

    SongModelNonAra model;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);
    EXPECT_CALL (listener, songTimelineChanged()).Times (1);

    // The block sits inside a larger state: reading stops at its end.
    juce::MemoryBlock state (block);
    state.append ("tail", 4);
    juce::MemoryInputStream in (state, false);
    ASSERT_TRUE (model.readState (in));
    EXPECT_EQ (in.getPosition(), (juce::int64) block.getSize());
    model.removeListener (&listener);

    EXPECT_EQ (model.getTicksPerQuarter(), 480);
    EXPECT_EQ (model.getSnapshots()[1].timeSamples, 0);
    EXPECT_EQ (model.getKeySignatureAt (-1.0).rootName, "D");
    EXPECT_EQ (model.getKeySignatureAt (6.0).rootName, "Fm");
    EXPECT_EQ (model.getKeySignatureAt (5.9).usesFlats, 0);

    juce::MemoryOutputStream rewritten;
    ASSERT_TRUE (model.writeState (rewritten));
    EXPECT_EQ (rewritten.getMemoryBlock(), block);

    SongModelNonAra merged;
    merged.addTransportSnapshots (fourFourThenThreeFour());
    EXPECT_EQ (model.getTempoMap(), merged.getTempoMap());
    EXPECT_EQ (model.getMeterMap(), merged.getMeterMap());
    EXPECT_EQ (model.getBarGrid(), merged.getBarGrid());

    // Stored records are taken in their stored order, neither sorted nor merged.
    std::swap (snapshots[0], snapshots[1]);
    const auto unsorted = testsupport::makeSongStateBlock (1, 480, current, keys, snapshots);
    juce::MemoryInputStream unsortedIn (unsorted, false);
    ASSERT_TRUE (model.readState (unsortedIn));
    EXPECT_EQ (model.getSnapshots()[0].timeSeconds, 4.0);

    juce::MemoryOutputStream unsortedOut;
    model.writeState (unsortedOut);
    EXPECT_EQ (unsortedOut.getMemoryBlock(), unsorted);
}

TEST (SongModelNonAra, DamagedBlocksLeaveTheModelUnchanged)
{
    const auto good = testsupport::makeSongStateBlock (1, 480, { 0.0, "G", "G", 0 }, { { 1.0, "E", "E", 0 } },
                                                       fourFourThenThreeFour());
    auto hugeCount = testsupport::makeSongStateBlock (1, 480, KeySignatureEntry(), {}, {});
    hugeCount.removeSection (hugeCount.getSize() - 4, 4);
    const int count = std::numeric_limits<int>::max();
    hugeCount.append (&count, 4);

    std::vector<std::pair<juce::String, juce::MemoryBlock>> damaged {
        { "version 0", testsupport::makeSongStateBlock (0, 480, KeySignatureEntry(), {}, {}) },
        { "version 2", testsupport::makeSongStateBlock (2, 480, KeySignatureEntry(), {}, {}) },
        { "snapshot count beyond the block", hugeCount },
    };

    for (size_t length = 0; length < good.getSize(); ++length)
        damaged.emplace_back ("cut at " + juce::String (length), juce::MemoryBlock (good.getData(), length));

    SongModelNonAra model;
    model.addTransportSnapshots ({ snapshotAtBarStart (1.0, 0.0, 90.0, 5, 4, 2) });
    juce::MemoryOutputStream before;
    model.writeState (before);

    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    for (const auto& [what, block] : damaged)
    {
        juce::MemoryInputStream in (block, false);
        EXPECT_FALSE (model.readState (in)) << what;

        juce::MemoryOutputStream after;
        model.writeState (after);
        EXPECT_EQ (after.getMemoryBlock(), before.getMemoryBlock()) << what;
    }

    model.removeListener (&listener);
}

TEST (SongModelNonAra, StoredValuesOutOfRange)
{
    struct Case
    {
        int ticksPerQuarter;
        int expected;
    };

    for (const auto& c : { Case { 0, 960 }, Case { -5, 960 }, Case { 40000, 960 }, Case { 1, 1 }, Case { 32767, 32767 } })
    {
        SongModelNonAra model;
        const auto block = testsupport::makeSongStateBlock (1, c.ticksPerQuarter, KeySignatureEntry(), {}, {});
        juce::MemoryInputStream in (block, false);
        ASSERT_TRUE (model.readState (in));
        EXPECT_EQ (model.getTicksPerQuarter(), c.expected) << c.ticksPerQuarter;
    }

    // Negative counts read as none.
    auto block = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), {}, {});
    const int minusOne = -1;
    block.copyFrom (&minusOne, (int) block.getSize() - 8, 4);
    block.copyFrom (&minusOne, (int) block.getSize() - 4, 4);
    juce::MemoryInputStream in (block, false);
    SongModelNonAra model;
    EXPECT_TRUE (model.readState (in));
    EXPECT_TRUE (model.getSnapshots().empty());
}
