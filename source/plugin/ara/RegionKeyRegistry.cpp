/*
 * Maps each playback region to a string key built from its audio modification's persistent ID and
 * a start time. A key is built once and kept until it is rekeyed or removed.
 */
#include "plugin/ara/RegionKeyRegistry.h"

#include "platform/ara/ARAAudioModification.h"

#include <charconv>

const std::string& RegionKeyRegistry::getOrCreateKey (const ara::ARAPlaybackRegion* region)
{
    if (const auto found = keys.find (region); found != keys.end())
        return found->second;

    // operator[] inserts the key. The returned reference stays valid until the entry is erased,
    // because unordered_map never moves its elements.
    return keys[region] = makeRegionKey (region, region->getStartInPlaybackTime());
}

// The key is inserted when absent, so a region with no key gets one from the given start rather
// than from its own.
const std::string& RegionKeyRegistry::rekey (const ara::ARAPlaybackRegion* region, double newStart)
{
    return keys[region] = makeRegionKey (region, newStart);
}

const std::string* RegionKeyRegistry::find (const ara::ARAPlaybackRegion* region) const
{
    const auto found = keys.find (region);
    return found != keys.end() ? &found->second : nullptr;
}

bool RegionKeyRegistry::remove (const ara::ARAPlaybackRegion* region)
{
    return keys.erase (region) > 0;
}

std::string RegionKeyRegistry::makeRegionKey (const ara::ARAPlaybackRegion* region, double startSeconds)
{
    const auto* modification = region->getAudioModification();
    // A region with no audio modification gets a key that begins with "~".
    std::string key = modification != nullptr ? modification->getPersistentID().toStdString() : std::string();

    // Fixed notation with two decimals, whatever the host's locale says about commas.
    char start[400];
    // The start is rounded to two decimals: 12.499 gives "12.50" and 3.004 gives "3.00".
    const auto written = std::to_chars (start, start + sizeof (start), startSeconds, std::chars_format::fixed, 2);
    // If the conversion fails, the start part is empty and the key is only the ID and "~".
    return key + "~" + std::string (start, written.ec == std::errc() ? written.ptr : start);
}
