#pragma once

#include "playback/synth/InstrumentTable.h"
#include "playback/synth/VorlSamplerRerer.h"

/** The process-wide cache of sampler sounds, so every synth of every document shares
    one copy of each sample. Keyed by "bin_" plus the embedded data's address in decimal,
    or by a file entry's path.

    Synths may load instruments on any non-audio thread at once (hosts prepare plug-ins
    on threads of their choosing), so the map is guarded by a mutex.
*/
class SampleRererCache
{
public:
    /** The cached sound of the entry, read and cached on first use; null when the
        entry's data cannot be read (nothing is cached then, so a later call retries).
        Not real-time safe: reads and converts the whole sample on a miss.
    */
    static VorlSamplerRerer::Ptr getOrCreate (const InstrumentSample& entry, juce::AudioFormatManager* formatManager);

    /** Drops every sound that nothing but the cache holds. Called when a global state closes. */
    static void purgeUnused();

    /** The number of cached sounds. */
    static int size();

    /** The cache key of an entry. */
    static juce::String keyFor (const InstrumentSample& entry);
};
