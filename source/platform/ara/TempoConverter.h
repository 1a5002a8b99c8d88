#pragma once

#include "platform/ara/HostContentReader.h"

#include <vector>

namespace ara
{
/** Converts between seconds and the host's own quarter positions, linearly between the
    host's tempo entries and along the first or last segment outside them.

    Entries that do not move forward in both time and quarters are ignored. With a single
    entry the tempo is 120 bpm through it; with none, 120 bpm through (0 s, quarter 0).
    Built on the message thread; const calls are safe from any thread.
*/
class TempoConverter
{
public:
    explicit TempoConverter (const HostTempoEntryReader& reader);
    explicit TempoConverter (const std::vector<ARAContentTempoEntry>& tempoEntries);

    double getQuarterForTime (double timePosition) const noexcept;
    double getTimeForQuarter (double quarterPosition) const noexcept;

private:
    void build (const std::vector<ARAContentTempoEntry>& tempoEntries);

    std::vector<ARAContentTempoEntry> entries; // at least two, strictly rising in both fields
};
} // namespace ara
