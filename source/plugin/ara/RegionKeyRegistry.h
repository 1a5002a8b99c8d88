#pragma once

#include "platform/ara/ARAPlaybackRegion.h"

#include <string>
#include <unordered_map>

/** The RegionKey of every playback region that has one: the persistent ID of the
    region's audio modification, "~", and its start in playback time in seconds with two
    decimals (m-7~12.50). The key names the region's analysis across saving and loading.
    Message thread.
*/
class RegionKeyRegistry
{
public:
    RegionKeyRegistry() = default;

    /** The stored key, or a new one from the region's current start. */
    const std::string& getOrCreateKey (const ara::ARAPlaybackRegion* region);

    /** Replaces the region's key with one for a new start and returns it. */
    const std::string& rekey (const ara::ARAPlaybackRegion* region, double newStart);

    /** The stored key; null when the region has none. */
    const std::string* find (const ara::ARAPlaybackRegion* region) const;

    /** Forgets the region; false when it had no key. */
    bool remove (const ara::ARAPlaybackRegion* region);

    static std::string makeRegionKey (const ara::ARAPlaybackRegion* region, double startSeconds);

private:
    std::unordered_map<const ara::ARAPlaybackRegion*, std::string> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionKeyRegistry)
};
