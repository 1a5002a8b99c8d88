/*
 * Turns the host's tempo entries into a cleaned list of breakpoints and converts positions by
 * linear interpolation. The segment is found by binary search. Either constructor runs build once.
 * build leaves at least two entries, each rising in both time and quarters. Both conversions rely
 * on that to find a segment and to divide by a nonzero span.
 */
#include "platform/ara/TempoConverter.h"

#include <algorithm>

namespace ara
{
namespace
{
    constexpr double defaultQuartersPerSecond = 2.0; // 120 bpm

    std::vector<ARAContentTempoEntry> readAll (const HostTempoEntryReader& reader)
    {
        std::vector<ARAContentTempoEntry> result;

        for (juce::int32 i = 0; i < reader.getEventCount(); ++i)
            result.push_back (reader.getDataForEvent (i));

        return result;
    }

    /** Index of the segment [i, i + 1] to use for a value: the last entry at or before it,
        kept inside the list so that the ends extrapolate. */
    template <typename Key>
    size_t segmentFor (const std::vector<ARAContentTempoEntry>& entries, double value, Key key) noexcept
    {
        const auto after = std::upper_bound (entries.begin(), entries.end(), value,
                                             [key] (double v, const ARAContentTempoEntry& e) { return v < key (e); });
        // Example with entries at 0, 1 and 2 s. A value of 1.5 makes upper_bound point at index 2,
        // giving segment 1. A value of -3 gives 0, raised to segment 0. A value of 9 gives 3,
        // lowered to size - 2 = 1. So values past either end extrapolate along the outer segments.
        const auto index = (size_t) juce::jmax ((std::ptrdiff_t) 1, after - entries.begin()) - 1;
        return juce::jmin (index, entries.size() - 2);
    }
} // namespace

TempoConverter::TempoConverter (const HostTempoEntryReader& reader)
{
    build (readAll (reader));
}

TempoConverter::TempoConverter (const std::vector<ARAContentTempoEntry>& tempoEntries)
{
    build (tempoEntries);
}

void TempoConverter::build (const std::vector<ARAContentTempoEntry>& tempoEntries)
{
    for (const auto& entry : tempoEntries)
    {
        // Non-finite positions are dropped first, since NaN would fail every ordering test below.
        if (! std::isfinite (entry.timePosition) || ! std::isfinite (entry.quarterPosition))
            continue;

        // Only entries later in both fields are kept, so upper_bound searches a sorted list and no
        // segment has a zero span. An entry that goes back is skipped, not merged.
        if (entries.empty() || (entry.timePosition > entries.back().timePosition && entry.quarterPosition > entries.back().quarterPosition))
            entries.push_back (entry);
    }

    if (entries.empty())
        entries.push_back ({ 0.0, 0.0 });

    if (entries.size() == 1)
        entries.push_back ({ entries[0].timePosition + 1.0, entries[0].quarterPosition + defaultQuartersPerSecond });
}

double TempoConverter::getQuarterForTime (double timePosition) const noexcept
{
    const auto i = segmentFor (entries, timePosition, [] (const ARAContentTempoEntry& e) { return e.timePosition; });
    const auto& a = entries[i];
    const auto& b = entries[i + 1];
    return a.quarterPosition + (timePosition - a.timePosition) * (b.quarterPosition - a.quarterPosition) / (b.timePosition - a.timePosition);
}

double TempoConverter::getTimeForQuarter (double quarterPosition) const noexcept
{
    const auto i = segmentFor (entries, quarterPosition, [] (const ARAContentTempoEntry& e) { return e.quarterPosition; });
    const auto& a = entries[i];
    const auto& b = entries[i + 1];
    return a.timePosition + (quarterPosition - a.quarterPosition) * (b.timePosition - a.timePosition) / (b.quarterPosition - a.quarterPosition);
}
} // namespace ara
