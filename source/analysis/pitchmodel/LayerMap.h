#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "analysis/spectrogram/SpectrogramBase.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

/** The pitch model's key of one stored result: a region's or clip's source key within
    its group, whether storing under it notifies, and whether it holds a spectrogram.
    All four fields tell keys apart.
*/
struct LayerKey
{
    std::string source;
    std::string group;
    std::int32_t notify = 1;
    std::int32_t isSpectrogram = 0;

    bool operator== (const LayerKey&) const = default;

    static std::size_t hash (const LayerKey&) noexcept;

    struct Hasher
    {
        std::size_t operator() (const LayerKey& key) const noexcept { return hash (key); }
    };
};

/** One stored result: a note analysis or a spectrogram, never both. */
struct LayerEntry
{
    std::shared_ptr<AAudioToPitch::OutputResults> notes;
    std::shared_ptr<SpectrogramBase> spectrogram;
};

/** The results of every region and clip of a document, by LayerKey.

    Reached on the message thread; the mutex is held for one lookup, insertion or
    re-keying at a time and never while filters, listeners or the controller run.
*/
class LayerMap
{
public:
    LayerMap();

    /** The entry of a key, or an empty entry. */
    LayerEntry find (const LayerKey&) const;

    /** Stores a note result in the key's entry (made when absent), dropping its spectrogram. */
    void storeNotes (const LayerKey&, std::shared_ptr<AAudioToPitch::OutputResults>);

    /** Stores a spectrogram in the key's entry (made when absent), dropping its note result. */
    void storeSpectrogram (const LayerKey&, std::shared_ptr<SpectrogramBase>);

    /** Moves every entry of the group from oldSource to newSource (an entry already there
        is overwritten). False, changing nothing, when the two sources are equal. */
    bool renameSource (const std::string& group, const std::string& oldSource, const std::string& newSource);

    /** Moves every entry of oldGroup to newGroup, whatever its source. */
    void renameGroup (const std::string& oldGroup, const std::string& newGroup);

    /** Calls visit (key, entry) for every entry, in the map's order, under the lock.
        The visitor must not call back into the map. */
    template <typename Visitor>
    void forEach (Visitor&& visit) const
    {
        const std::scoped_lock lock (mutex);

        for (const auto& [key, entry] : entries)
            visit (key, entry);
    }

    /** Drops the note result of every note entry of the group; spectrograms stay. */
    void dropGroupNotes (const std::string& group);

private:
    template <typename Predicate, typename Rekey>
    void rekey (Predicate&& matches, Rekey&& makeNewKey);

    std::unordered_map<LayerKey, LayerEntry, LayerKey::Hasher> entries;
    mutable std::mutex mutex;
};
