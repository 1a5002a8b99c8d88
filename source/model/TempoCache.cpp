/*
 * Builds a piecewise-constant tempo map from a host's tempo points and converts between seconds
 * and quarter positions with it. makeTempoChanges derives one tempo per interval, rebuild stores
 * those with running quarter positions, and the conversions binary-search the stored entries, so
 * they reflect only the last rebuild.
 */
#include "model/TempoCache.h"

#include <algorithm>

std::vector<TempoChange> TempoCache::makeTempoChanges (const std::vector<TempoPoint>& hostEntries)
{
    constexpr auto minimumGap = 1.0e-6;
    constexpr auto sameTime = 1.0e-12;

    std::vector<TempoChange> changes;
    const auto n = hostEntries.size();

    for (size_t i = 0; i + 1 < n; ++i)
    {
        const auto& entry = hostEntries[i];
        const auto& next = hostEntries[i + 1];
        const auto duration = next.timeSeconds - entry.timeSeconds;

        // Tempo is quarter distance over time distance: 4 quarters in 2 s give 4 / 2 × 60 = 120
        // bpm. A successor earlier than its point also fails this test.
        if (duration >= minimumGap)
            changes.push_back ({ entry.timeSeconds, (next.quarters - entry.quarters) / duration * 60.0 });
    }

    if (n > 0)
        changes.push_back ({ hostEntries.back().timeSeconds, changes.empty() ? 120.0 : changes.back().bpm });

    std::stable_sort (changes.begin(), changes.end(),
                      [] (const TempoChange& a, const TempoChange& b) { return a.time < b.time; });

    std::vector<TempoChange> result;

    for (size_t i = 0; i < changes.size(); ++i)
        if (i + 1 == changes.size() || std::abs (changes[i + 1].time - changes[i].time) > sameTime)
            result.push_back (changes[i]);

    return result;
}

void TempoCache::rebuild (const std::vector<TempoPoint>& hostEntries)
{
    auto changes = makeTempoChanges (hostEntries);

    if (changes.empty())
        changes.push_back ({ 0.0, 120.0 });

    entries.clear();
    auto quarters = 0.0;

    for (size_t i = 0; i < changes.size(); ++i)
    {
        // A host tempo of zero or below (or not a number) would stop the clock.
        const auto bpm = changes[i].bpm > 1.0e-6 ? changes[i].bpm : 1.0e-6;
        entries.push_back ({ changes[i].time, quarters, bpm });

        // The max keeps positions non-decreasing, which the binary search in quartersToSeconds
        // needs.
        if (i + 1 < changes.size())
            quarters += std::max (changes[i + 1].time - changes[i].time, 0.0) * bpm / 60.0;
    }
}

double TempoCache::secondsToQuarters (double seconds) const
{
    if (entries.empty())
        return 0.0;

    auto after = std::upper_bound (entries.begin(), entries.end(), seconds,
                                   [] (double t, const TempoCacheEntry& e) { return t < e.time; });
    const auto& entry = after == entries.begin() ? entries.front() : *std::prev (after);
    const auto index = (size_t) (&entry - entries.data());
    auto t = seconds;

    // Only a time before the first entry is moved, onto that entry, so it gives quarter 0 when a
    // later entry exists. Past the last entry the final tempo extrapolates.
    if (index + 1 < entries.size())
        t = juce::jlimit (entry.time, entries[index + 1].time, t);

    return (t - entry.time) * entry.bpm / 60.0 + entry.quarters;
}

double TempoCache::quartersToSeconds (double quarters) const
{
    if (entries.empty())
        return 0.0;

    auto after = std::upper_bound (entries.begin(), entries.end(), quarters,
                                   [] (double q, const TempoCacheEntry& e) { return q < e.quarters; });
    const auto& entry = after == entries.begin() ? entries.front() : *std::prev (after);

    // Nothing is clamped here: a negative position extrapolates backwards with the first tempo.
    return (quarters - entry.quarters) * 60.0 / entry.bpm + entry.time;
}
