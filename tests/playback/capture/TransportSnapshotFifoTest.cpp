#include "model/SongModelNonAra.h"
#include "playback/capture/TransportSnapshotFifo.h"

#include <gtest/gtest.h>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

/** What a host reports: bars of the signature counted from barOrigin (quarter notes). */
PositionInfo hostPosition (double seconds, double bpm, int numerator, int denominator, double ppq, double barOrigin = 0.0)
{
    const auto quartersPerBar = numerator * 4.0 / denominator;
    PositionInfo position;
    position.setTimeInSeconds (seconds);
    position.setBpm (bpm);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (barOrigin + std::floor ((ppq - barOrigin) / quartersPerBar) * quartersPerBar);
    return position;
}

std::vector<TransportSnapshot> drain (TransportSnapshotFifo& fifo)
{
    std::vector<TransportSnapshot> records;
    fifo.drainInto (records);
    return records;
}

TEST (TransportSnapshotFifoTest, RecordTakesWhatTheHostGives)
{
    PositionInfo full;
    full.setTimeInSeconds (12.5);
    full.setTimeInSamples (600000);
    full.setPpqPosition (25.0);
    full.setPpqPositionOfLastBarStart (24.0);
    full.setBpm (96.0);
    full.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
    full.setBarCount (9);

    const auto record = TransportSnapshotFifo::makeSnapshot (full, 99.0);
    EXPECT_EQ (record, (TransportSnapshot { 12.5, 600000, 25.0, 24.0, 96.0, 3, 4, 9 }));

    // Nothing from the host: the fallback time, 120 bpm in 4/4, bar 1.
    const auto empty = TransportSnapshotFifo::makeSnapshot (PositionInfo(), 2.0);
    EXPECT_EQ (empty, (TransportSnapshot { 2.0, 0, 0.0, 0.0, 120.0, 4, 4, 1 }));

    // A signature that cannot divide a bar counts as not given.
    PositionInfo broken;
    broken.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 0 });
    broken.setPpqPositionOfLastBarStart (8.0);
    const auto fixed = TransportSnapshotFifo::makeSnapshot (broken, 0.0);
    EXPECT_EQ (fixed.numerator, 4);
    EXPECT_EQ (fixed.denominator, 4);
    EXPECT_EQ (fixed.barNumber, 3);
}

// Without the host's bar count, bars are counted in bars' worth of quarter notes, so
// eighth-note signatures number their bars as the host shows them.
TEST (TransportSnapshotFifoTest, ComputedBarNumbersFollowTheBarLength)
{
    struct Case
    {
        int numerator, denominator;
        double lastBarStart;
        int bar;
    };

    for (const auto& c : { Case { 4, 4, 0.0, 1 }, Case { 4, 4, 8.0, 3 }, Case { 3, 4, 6.0, 3 },
                           Case { 6, 8, 3.0, 2 }, Case { 6, 8, 9.0, 4 }, Case { 7, 8, 7.0, 3 },
                           Case { 2, 2, 4.0, 2 }, Case { 12, 8, 5.999999, 2 } })
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " at " + juce::String (c.lastBarStart));
        PositionInfo position;
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { c.numerator, c.denominator });
        position.setPpqPositionOfLastBarStart (c.lastBarStart);
        EXPECT_EQ (TransportSnapshotFifo::makeSnapshot (position, 0.0).barNumber, c.bar);
    }
}

// A steady 120 bpm 4/4 transport in 512-sample blocks gives one record at the first block
// and one at each following bar start, none in between.
TEST (TransportSnapshotFifoTest, SteadyTransportGivesOneRecordPerBar)
{
    TransportSnapshotFifo fifo;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    for (int b = 0; b < 1000; ++b)
    {
        const auto seconds = b * block / rate;
        fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (seconds, 120.0, 4, 4, seconds * 2.0), 0.0));
    }

    const auto records = drain (fifo);
    const auto lastSeconds = 999 * block / rate;
    ASSERT_EQ ((int) records.size(), 1 + (int) (lastSeconds / 2.0));

    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (records[i].barNumber, (int) i + 1);
        EXPECT_EQ (records[i].ppqLastBarStart, 4.0 * (double) i);
        EXPECT_LT (records[i].timeSeconds - 2.0 * (double) i, block / rate); // the first block of each bar
    }
}

// A tempo that creeps by 1/128 bpm per block is recorded each time it has moved more than
// 0.01 bpm from the last record; a new signature is always recorded.
TEST (TransportSnapshotFifoTest, TempoAndSignatureChangesAreRecorded)
{
    TransportSnapshotFifo fifo;

    for (int b = 0; b < 9; ++b)
        fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (b * 0.01, 100.0 + b / 128.0, 4, 4, 0.5), 0.0));

    fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (0.1, 100.0 + 8 / 128.0, 6, 8, 0.5), 0.0));
    fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (0.11, 100.0 + 8 / 128.0, 6, 8, 0.5), 0.0));

    const auto records = drain (fifo);
    std::vector<double> tempi;

    for (const auto& r : records)
        tempi.push_back (r.bpm);

    const auto t = [] (int steps) { return 100.0 + steps / 128.0; };
    EXPECT_EQ (tempi, (std::vector<double> { t (0), t (2), t (4), t (6), t (8), t (8) }));
    EXPECT_EQ (records.back().numerator, 6);
    EXPECT_EQ (records.back().denominator, 8);
}

// A full ring drops a record without making it the last one: once drained, the same
// transport is offered again and recorded.
TEST (TransportSnapshotFifoTest, RecordDroppedByAFullRingIsTakenAfterTheDrain)
{
    TransportSnapshotFifo fifo;

    for (int bar = 0; bar < TransportSnapshotFifo::capacity - 1; ++bar)
        EXPECT_TRUE (fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (bar * 2.0, 120.0, 4, 4, bar * 4.0), 0.0)));

    const auto next = TransportSnapshotFifo::makeSnapshot (hostPosition (398.0, 120.0, 4, 4, 796.0), 0.0);
    EXPECT_FALSE (fifo.push (next));
    EXPECT_EQ (drain (fifo).size(), (size_t) TransportSnapshotFifo::capacity - 1);

    EXPECT_TRUE (fifo.push (next));
    const auto records = drain (fifo);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0], next);
}

// A reset drops what waits, and the next push is recorded even when the transport has
// not changed, as at the first block of a capture.
TEST (TransportSnapshotFifoTest, ResetStartsAfresh)
{
    TransportSnapshotFifo fifo;
    const auto record = TransportSnapshotFifo::makeSnapshot (hostPosition (1.0, 120.0, 4, 4, 2.0), 0.0);
    fifo.push (record);
    fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (2.0, 120.0, 4, 4, 4.0), 0.0));
    fifo.reset();

    EXPECT_EQ (fifo.getNumWaiting(), 0);
    EXPECT_TRUE (drain (fifo).empty());
    EXPECT_TRUE (fifo.push (record));
    EXPECT_EQ (drain (fifo), (std::vector<TransportSnapshot> { record }));
}

// Records of a capture in 6/8 after 4/4 at a new tempo, merged into the non-ARA song model:
// the model's tempo and meter maps and its bars follow the host.
TEST (TransportSnapshotFifoTest, RecordsMergeIntoTheSongModel)
{
    TransportSnapshotFifo fifo;
    constexpr double block = 0.01;

    // Two bars of 4/4 at 120 bpm (4 s), then 6/8 at 90 bpm from quarter 8 on.
    for (int b = 0; b * block < 8.0; ++b)
    {
        const auto seconds = b * block;

        if (seconds < 4.0)
            fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (seconds, 120.0, 4, 4, seconds * 2.0), 0.0));
        else
            fifo.push (TransportSnapshotFifo::makeSnapshot (hostPosition (seconds, 90.0, 6, 8, 8.0 + (seconds - 4.0) * 1.5, 8.0), 0.0));
    }

    std::vector<TransportSnapshot> records;
    fifo.drainInto (records);
    SongModelNonAra song;
    song.addTransportSnapshots (records);

    const auto& tempo = song.getTempoMap();
    ASSERT_GE (tempo.size(), 2u);
    EXPECT_EQ (tempo.front().bpm, 120.0);
    EXPECT_NEAR (tempo.back().time, 4.0, block);
    EXPECT_EQ (tempo.back().bpm, 90.0);

    const auto& meters = song.getMeterMap();
    ASSERT_GE (meters.size(), 2u);
    EXPECT_EQ (meters.back().numerator, 6);
    EXPECT_EQ (meters.back().denominator, 8);

    EXPECT_NEAR (song.secondsToQuarters (4.0), 8.0, 0.05);
    EXPECT_NEAR (song.secondsToQuarters (6.0), 11.0, 0.05);

    // The 6/8 bars last three quarters at 90 bpm: 2 s each.
    const auto& bars = song.getBarGrid();
    const auto sixEight = std::find_if (bars.begin(), bars.end(), [] (const BarGridEntry& bar) { return bar.numerator == 6; });
    ASSERT_NE (sixEight, bars.end());
    EXPECT_NEAR (sixEight->start, 4.0, block);
    EXPECT_NEAR (sixEight->end - sixEight->start, 2.0, block);
}
} // namespace
