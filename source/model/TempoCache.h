#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One tempo entry as a host gives it: a time and the quarter-note position there. */
struct TempoPoint
{
    double timeSeconds = 0.0;
    double quarters = 0.0;
};

/** A tempo that holds from a time on. */
struct TempoChange
{
    double time = 0.0;
    double bpm = 120.0;
};

/** One entry of the cache: from time on the tempo is bpm; quarters is the position at time. */
struct TempoCacheEntry
{
    double time = 0.0;
    double quarters = 0.0;
    double bpm = 120.0;
};

/** The ARA song model's tempo map, made from the host's tempo entries. Quarter 0 lies at
    the first entry's time, whatever quarter position the host gives it.
    Message thread only.
*/
class TempoCache
{
public:
    TempoCache() = default;

    /** Turns host tempo entries into tempo changes sorted by time: an entry whose successor
        is closer than 1e-6 s adds nothing, the last one keeps the previous tempo (or 120),
        and of changes within 1e-12 s of each other only the later remains.
    */
    static std::vector<TempoChange> makeTempoChanges (const std::vector<TempoPoint>& hostEntries);

    /** Rebuilds the cache in place; without entries it holds 120 bpm from 0 s. */
    void rebuild (const std::vector<TempoPoint>& hostEntries);

    double secondsToQuarters (double seconds) const;
    double quartersToSeconds (double quarters) const;

    const std::vector<TempoCacheEntry>& getEntries() const noexcept { return entries; }

private:
    std::vector<TempoCacheEntry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoCache)
};
