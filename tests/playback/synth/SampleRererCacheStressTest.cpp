#include "playback/synth/SampleRererCache.h"
#include "playback/synth/SynthFactory.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Hosts prepare plug-ins on threads of their choosing, so synths of several documents
// may load the piano while another document's global state purges the cache.
TEST (SampleRererCacheStressTest, ConcurrentLoadsAndPurgesShareOneCache)
{
    juce::AudioFormatManager formatManager;
    formatManager.registerBasicFormats();
    SynthFactory factory;
    factory.setFormatManager (&formatManager);

    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < 6; ++i)
            {
                auto synth = factory.createSynth ("piano");

                if (synth == nullptr || synth->getSynthesiser().getNumSounds() != 4)
                    ++failures;

                if ((i + t) % 2 == 0)
                    synth.reset();

                SampleRererCache::purgeUnused();
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
    SampleRererCache::purgeUnused();
    EXPECT_EQ (SampleRererCache::size(), 0);
}
} // namespace
