/*
 * Keeps one process-wide map from cache key to shared sampler sound, guarded by a single mutex, so
 * every caller loading the same entry gets the same sound object. getOrCreate looks up the key
 * first. On a miss it opens a reader for the entry, builds the sound over the entry's note range
 * and stores it. purgeUnused drops the sounds that only the map still references. The map lives in
 * a framework singleton that is deleted at shutdown.
 */
#include "playback/synth/SampleRererCache.h"

#include <juce_events/juce_events.h>

#include <map>
#include <mutex>

namespace
{
// Deleted when JUCE shuts down (plug-in unload, end of a test run), before static
// destruction, so no sound outlives the framework's leak counters.
class CacheMap final : private juce::DeletedAtShutdown
{
public:
    // Resetting the singleton pointer means a getInstance call after this deletion builds a new
    // map instead of returning the deleted one.
    ~CacheMap() override { clearSingletonInstance(); }

    std::mutex mutex;
    std::map<juce::String, VorlSamplerRerer::Ptr> sounds;

    // false lets getInstance create a new map after the shutdown deletion.
    JUCE_DECLARE_SINGLETON (CacheMap, false)
};

JUCE_IMPLEMENT_SINGLETON (CacheMap)

CacheMap& cacheMap()
{
    return *CacheMap::getInstance();
}

std::unique_ptr<juce::AudioFormatReader> openReader (const InstrumentSample& entry, juce::AudioFormatManager* formatManager)
{
    if (entry.isFileEntry())
    {
        // File entries are read through their own WAV format object, so they do not need
        // formatManager, which may be null for them.
        const juce::File file (entry.getFilePath());

        if (! file.existsAsFile())
            return {};

        auto stream = file.createInputStream();

        if (stream == nullptr)
            return {};

        // true makes the format delete the stream when the file cannot be opened as WAV, so the
        // released stream is not leaked on failure.
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    }

    if (formatManager == nullptr || entry.sampleData == nullptr || entry.dataSize <= 0)
        return {};

    // false keeps the stream reading the static embedded bytes in place rather than copying them.
    return std::unique_ptr<juce::AudioFormatReader> (formatManager->createReaderFor (
        std::make_unique<juce::MemoryInputStream> (entry.sampleData, (size_t) entry.dataSize, false)));
}
} // namespace

juce::String SampleRererCache::keyFor (const InstrumentSample& entry)
{
    if (entry.isFileEntry())
        return entry.getFilePath();

    // Two entries with the same embedded bytes share one key and so one sound.
    return "bin_" + juce::String ((juce::uint64) reinterpret_cast<std::uintptr_t> (entry.sampleData));
}

VorlSamplerRerer::Ptr SampleRererCache::getOrCreate (const InstrumentSample& entry, juce::AudioFormatManager* formatManager)
{
    auto& cache = cacheMap();
    // The key touches no shared state, so it is built before the lock.
    const auto key = keyFor (entry);

    // Held while reading, so two synths loading at once read each sample only once.
    const std::scoped_lock lock (cache.mutex);

    // On a hit the stored sound is returned as it is. The first entry cached under a key therefore
    // fixes its notes and envelope.
    if (const auto found = cache.sounds.find (key); found != cache.sounds.end())
        return found->second;

    const auto reader = openReader (entry, formatManager);

    if (reader == nullptr)
        return {};

    juce::BigInteger notes;
    // setRange takes a start and a count. For 55..66 that is start 55 and count 66 − 55 + 1 = 12
    // bits.
    notes.setRange (entry.lowNote, entry.highNote - entry.lowNote + 1, true);

    // The sound copies the audio in its constructor, so the reader can be freed when this function
    // returns.
    VorlSamplerRerer::Ptr sound (new VorlSamplerRerer (entry.noteName, *reader, notes, entry.rootNote, entry.attack, entry.release));
    cache.sounds[key] = sound;
    return sound;
}

void SampleRererCache::purgeUnused()
{
    auto& cache = cacheMap();
    const std::scoped_lock lock (cache.mutex);

    // The map's own pointer counts as one reference, so a count of 1 means no synth holds the
    // sound any more.
    std::erase_if (cache.sounds, [] (const auto& item) { return item.second->getReferenceCount() <= 1; });
}

int SampleRererCache::size()
{
    auto& cache = cacheMap();
    const std::scoped_lock lock (cache.mutex);
    return (int) cache.sounds.size();
}
