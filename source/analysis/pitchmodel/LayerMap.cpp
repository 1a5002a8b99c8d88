/*
 * Stores the pitch model's note results and spectrograms in a hash map keyed by source, group,
 * notify flag and kind. A mutex guards every access. The key's hash combines FNV-1a hashes of its
 * four fields. Renaming a source or group moves entries to new keys, and dropping a group's notes
 * clears only their note results.
 */
#include "analysis/pitchmodel/LayerMap.h"

#include <vector>

namespace
{
constexpr std::uint64_t fnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001B3ull;

// FNV-1a: each byte is XORed into the running hash, which is then multiplied by the prime.
std::uint64_t fnv1a (const void* data, std::size_t size) noexcept
{
    auto h = fnvOffsetBasis;

    for (std::size_t i = 0; i < size; ++i)
    {
        h ^= static_cast<const unsigned char*> (data)[i];
        h *= fnvPrime;
    }

    return h;
}

std::uint64_t fnv1a (std::int32_t value) noexcept
{
    // The bytes are taken low byte first, so the hash does not depend on the machine's byte order.
    const unsigned char bytes[] = { (unsigned char) (value & 0xff), (unsigned char) ((value >> 8) & 0xff),
                                    (unsigned char) ((value >> 16) & 0xff), (unsigned char) ((value >> 24) & 0xff) };
    return fnv1a (bytes, sizeof (bytes));
}
} // namespace

// Each of the four fields operator== compares feeds the result, so equal keys always hash equally.
std::size_t LayerKey::hash (const LayerKey& key) noexcept
{
    const auto hs = fnv1a (key.source.data(), key.source.size());
    const auto hn = fnv1a (key.notify);
    const auto hk = fnv1a (key.isSpectrogram);
    const auto hg = fnv1a (key.group.data(), key.group.size());

    return (std::size_t) ((((hs * 0x4E67C6A7ull) ^ hn) * 0x9E3779B1ull) ^ (hk + 0x9E3779B97F4A7C15ull) ^ hg);
}

LayerMap::LayerMap()
    : entries (8)
{
    // The map starts with 8 buckets and rehashes once it holds more entries than buckets.
    entries.max_load_factor (1.0f);
}

LayerEntry LayerMap::find (const LayerKey& key) const
{
    const std::scoped_lock lock (mutex);
    const auto found = entries.find (key);
    // The entry is returned by value, so its shared pointers keep the results alive after the lock
    // is released.
    return found != entries.end() ? found->second : LayerEntry {};
}

void LayerMap::storeNotes (const LayerKey& key, std::shared_ptr<AAudioToPitch::OutputResults> result)
{
    const std::scoped_lock lock (mutex);
    // operator[] makes an empty entry for a new key before the result is stored.
    auto& entry = entries[key];
    entry.notes = std::move (result);
    entry.spectrogram.reset();
}

void LayerMap::storeSpectrogram (const LayerKey& key, std::shared_ptr<SpectrogramBase> spectrogram)
{
    const std::scoped_lock lock (mutex);
    auto& entry = entries[key];
    entry.notes.reset();
    entry.spectrogram = std::move (spectrogram);
}

// Matching entries are erased first and put back under their new keys only after the scan. This
// way no insertion rehashes the map under the live iterator, and no moved entry is visited again.
// A new key that is already present is overwritten.
template <typename Predicate, typename Rekey>
void LayerMap::rekey (Predicate&& matches, Rekey&& makeNewKey)
{
    const std::scoped_lock lock (mutex);
    std::vector<std::pair<LayerKey, LayerEntry>> moved;

    for (auto it = entries.begin(); it != entries.end();)
    {
        if (matches (it->first))
        {
            moved.emplace_back (makeNewKey (it->first), std::move (it->second));
            it = entries.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto& [key, entry] : moved)
        entries[key] = std::move (entry);
}

bool LayerMap::renameSource (const std::string& group, const std::string& oldSource, const std::string& newSource)
{
    if (oldSource == newSource)
        return false;

    // True means the sources differed, whether or not any entry matched.
    rekey ([&] (const LayerKey& key) { return key.group == group && key.source == oldSource; },
           [&] (LayerKey key) { key.source = newSource; return key; });
    return true;
}

void LayerMap::renameGroup (const std::string& oldGroup, const std::string& newGroup)
{
    if (oldGroup == newGroup)
        return;

    rekey ([&] (const LayerKey& key) { return key.group == oldGroup; },
           [&] (LayerKey key) { key.group = newGroup; return key; });
}

void LayerMap::dropGroupNotes (const std::string& group)
{
    const std::scoped_lock lock (mutex);

    // Only note entries of the group are touched. Their keys stay in the map with a null note
    // result.
    for (auto& [key, entry] : entries)
        if (key.group == group && key.isSpectrogram == 0)
            entry.notes.reset();
}
