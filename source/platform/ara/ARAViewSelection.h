#pragma once

#include "platform/ara/ARAListeners.h"
#include "platform/ara/ARAObjectList.h"

namespace ara
{
/** What the user selected in the host: playback regions, region sequences and optionally
    a time range. */
class ARAViewSelection
{
public:
    ARAViewSelection() = default;
    ARAViewSelection (std::vector<ARAPlaybackRegion*> regions, std::vector<ARARegionSequence*> sequences,
                      std::optional<ARAContentTimeRange> range = {})
        : playbackRegions (std::move (regions)), regionSequences (std::move (sequences)), timeRange (range) {}

    template <typename T = ARAPlaybackRegion>
    decltype(auto) getPlaybackRegions() const { return detail::castList<T> (playbackRegions); }

    template <typename T = ARARegionSequence>
    decltype(auto) getRegionSequences() const { return detail::castList<T> (regionSequences); }

    /** Null when the selection has no time range. */
    const ARAContentTimeRange* getTimeRange() const noexcept { return timeRange ? &*timeRange : nullptr; }

private:
    std::vector<ARAPlaybackRegion*> playbackRegions;
    std::vector<ARARegionSequence*> regionSequences;
    std::optional<ARAContentTimeRange> timeRange;
};
} // namespace ara
