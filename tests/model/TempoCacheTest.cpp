#include "model/TempoCache.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::tuple<double, double, double>> entriesOf (const TempoCache& cache)
{
    std::vector<std::tuple<double, double, double>> result;

    for (const auto& e : cache.getEntries())
        result.emplace_back (e.time, e.quarters, e.bpm);

    return result;
}

using Entries = std::vector<std::tuple<double, double, double>>;
} // namespace

TEST (TempoCache, BuildsFromHostEntries)
{
    TempoCache cache;
    cache.rebuild ({ { 0.0, 0.0 }, { 2.0, 4.0 } });

    EXPECT_EQ (entriesOf (cache), (Entries { { 0.0, 0.0, 120.0 }, { 2.0, 4.0, 120.0 } }));
    EXPECT_DOUBLE_EQ (cache.secondsToQuarters (3.0), 6.0);
    EXPECT_DOUBLE_EQ (cache.secondsToQuarters (1.0), 2.0);
    EXPECT_DOUBLE_EQ (cache.secondsToQuarters (-1.0), 0.0);
    EXPECT_DOUBLE_EQ (cache.quartersToSeconds (6.0), 3.0);
    EXPECT_DOUBLE_EQ (cache.quartersToSeconds (-2.0), -1.0);
}

TEST (TempoCache, EntryCloserThanAMicrosecondToItsSuccessorAddsNothing)
{
    TempoCache cache;
    cache.rebuild ({ { 0.0, 0.0 }, { 0.0000005, 1.0 }, { 2.0000005, 5.0 } });

    const auto& entries = cache.getEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_DOUBLE_EQ (entries[0].time, 0.0000005);
    EXPECT_DOUBLE_EQ (entries[0].quarters, 0.0);
    EXPECT_DOUBLE_EQ (entries[0].bpm, 120.0);
}

TEST (TempoCache, WithoutEntriesHolds120FromZero)
{
    TempoCache cache;
    cache.rebuild ({});

    EXPECT_EQ (entriesOf (cache), (Entries { { 0.0, 0.0, 120.0 } }));

    // With a single entry the line extends to earlier times.
    EXPECT_DOUBLE_EQ (cache.secondsToQuarters (-1.0), -2.0);
}

TEST (TempoCache, TempoChangesAndQuarterSums)
{
    TempoCache cache;
    // 120 bpm for 2 s, then 60 bpm; the host's own quarter positions start at 10.
    cache.rebuild ({ { 1.0, 10.0 }, { 3.0, 14.0 }, { 5.0, 16.0 } });

    EXPECT_EQ (entriesOf (cache), (Entries { { 1.0, 0.0, 120.0 }, { 3.0, 4.0, 60.0 }, { 5.0, 6.0, 60.0 } }));
    EXPECT_DOUBLE_EQ (cache.secondsToQuarters (4.0), 5.0);
    EXPECT_DOUBLE_EQ (cache.quartersToSeconds (5.0), 4.0);

    // A host tempo that runs backwards is held just above zero instead.
    cache.rebuild ({ { 0.0, 4.0 }, { 1.0, 2.0 } });
    EXPECT_DOUBLE_EQ (cache.getEntries().front().bpm, 1.0e-6);
}

TEST (TempoCache, ChangesWithinAPicosecondKeepTheLater)
{
    // Out of order: the middle entry's successor lies before it and adds nothing; the last
    // entry lands a tenth of a picosecond after the first once sorted.
    const auto changes = TempoCache::makeTempoChanges ({ { 1.0, 2.0 }, { 3.0, 5.0 }, { 1.0 + 1.0e-13, 9.0 } });

    ASSERT_EQ (changes.size(), 1u);
    EXPECT_DOUBLE_EQ (changes[0].time, 1.0 + 1.0e-13);
    EXPECT_DOUBLE_EQ (changes[0].bpm, 90.0);
}
