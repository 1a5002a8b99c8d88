// Minutes of playback of one region through the ARA renderer's reading chain, as a host plays
// it: odd block sizes, a 44.1 kHz source in a 48 kHz host, loops and jumps. The rendered
// audio must follow a straight resampling of the source: never more than 10 samples off,
// and between two jumps never repeating or skipping a single input sample.

#include "playback/renderers/ZernoAraPlaybackRenderer.h"

#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace testara;

namespace
{
constexpr double sourceRate = 44100.0;
constexpr double hostRate = 48000.0;
constexpr int maxBlock = 1024;

// Channel 0 is a sawtooth rising by 1 / period per sample: its value tells where in the
// source a rendered sample comes from. Channel 1 holds the sawtooth's full height, so the
// ratio of the two is free of the resampler's gain.
constexpr int period = 4096;
constexpr float height = 0.5f;
// Near the sawtooth's drops the resampler's filter rings: those samples tell nothing.
constexpr double dropMargin = 96.0;
// After a jump the resampler starts from silence for about half its filter.
constexpr int settleSamples = 128;

constexpr double regionStart = 1.0, regionModificationStart = 2.5, regionDuration = 60.0;

juce::AudioBuffer<float> positionCodedSource (double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * sourceRate));

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, height * (float) (i % period) / (float) period);
        audio.setSample (1, i, height);
    }

    return audio;
}

/** Where the rendered output follows the source, checked sample by sample. */
struct PositionCheck
{
    // The region's samples on the host's timeline and its modification start in host
    // samples, as the renderer works them out.
    const juce::int64 playStart = (juce::int64) std::floor (regionStart * hostRate + 0.5);
    const juce::int64 playEnd = (juce::int64) std::floor ((regionStart + regionDuration) * hostRate + 0.5);
    const double modificationStart = std::nearbyint (std::floor (regionModificationStart * sourceRate + 0.5) * hostRate / sourceRate);

    /** The source position a straight resampling plays at a host sample. */
    double wanted (juce::int64 hostSample) const
    {
        return (double) (hostSample - playStart + modificationStart) * sourceRate / hostRate;
    }

    /** A new stretch of steady playback begins (after a jump, or where the region starts). */
    void startStretch()
    {
        sinceJump = 0;
        lowest = std::numeric_limits<double>::max();
        highest = std::numeric_limits<double>::lowest();
    }

    void check (const juce::AudioBuffer<float>& block, juce::int64 blockStart)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto at = blockStart + i;

            if (at < playStart || at >= playEnd)
            {
                if (block.getSample (0, i) != 0.0f || block.getSample (1, i) != 0.0f)
                    ++soundOutsideRegion;

                continue;
            }

            if (at == playStart)
                startStretch();

            const auto expected = wanted (at);
            const auto inPeriod = std::fmod (expected, (double) period);

            if (sinceJump++ < settleSamples || inPeriod < dropMargin || inPeriod > period - dropMargin)
                continue;

            const auto full = block.getSample (1, i);

            if (full < 0.1f)
            {
                ++silentInRegion;
                continue;
            }

            const auto withinPeriod = (double) block.getSample (0, i) / full * period;
            const auto heard = std::round ((expected - withinPeriod) / period) * period + withinPeriod;
            const auto error = heard - expected;
            worstError = std::max (worstError, std::abs (error));
            lowest = std::min (lowest, error);
            highest = std::max (highest, error);
            widestStretch = std::max (widestStretch, highest - lowest);
            ++checked;
        }
    }

    int sinceJump = 0;
    double lowest = 0.0, highest = 0.0;
    double worstError = 0.0;
    double widestStretch = 0.0;
    juce::int64 checked = 0;
    juce::int64 silentInRegion = 0;
    juce::int64 soundOutsideRegion = 0;
};
} // namespace

TEST (ZernoAraPlaybackRendererStress, LongRunWithOddBlocksAndLoopsFollowsAStraightResamplingOfTheSource)
{
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    host.addMusicalContext();
    auto* track = host.addRegionSequence ("Ramp");
    auto* source = host.addAudioSource (positionCodedSource (regionModificationStart + regionDuration + 2.0), sourceRate);
    host.enableSamplesAccess (source, true);
    auto* region = host.addPlaybackRegion (host.addAudioModification (source), track, regionStart, regionDuration);
    host.updatePlaybackRegion (region, [] (auto& p) { p.startInModificationTime = regionModificationStart; });

    Instance instance;
    ASSERT_TRUE (host.bind (instance, ara::PlugInInstanceRole::playbackRenderer));
    ASSERT_TRUE (host.addToPlaybackRenderer (instance, region));
    host.prepare (instance, hostRate, maxBlock, 2, true);

    // What the host plays: stretches of its timeline, each repeated as a loop; a loop's
    // last block is cut at the loop's end.
    struct Loop
    {
        double from, to;
        int passes;
    };

    const Loop loops[] {
        { 0.0, 62.0, 1 },     // from before the region to after its end
        { 3.3, 7.9, 8 },
        { 5.123, 5.9, 20 },
        { 59.0, 61.5, 6 },    // over the region's end
        { 0.5, 2.0, 10 },     // over its start
        { 20.0, 40.0, 2 },
    };

    const int blockSizes[] { 1, 3, 37, 129, 441, 512, 777, 1023, 1024 };
    juce::Random random (39);
    juce::AudioBuffer<float> block (2, maxBlock);
    PositionCheck check;
    juce::int64 nextStart = -1;

    for (const auto& loop : loops)
    {
        const auto from = (juce::int64) (loop.from * hostRate);
        const auto to = (juce::int64) (loop.to * hostRate);

        for (int pass = 0; pass < loop.passes; ++pass)
        {
            for (auto position = from; position < to;)
            {
                const auto length = (int) std::min ((juce::int64) blockSizes[random.nextInt ((int) std::size (blockSizes))], to - position);
                juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), 2, 0, length);
                piece.clear();

                if (position != nextStart)
                    check.startStretch();

                host.process (instance, piece, playingAt (position), false);
                check.check (piece, position);
                position += length;
                nextStart = position;
            }
        }
    }

    host.release (instance);
    // The figures, for the run's log.
    std::printf ("checked %lld samples: worst deviation %.3f samples, widest spread within a stretch %.4f samples\n",
                 (long long) check.checked, check.worstError, check.widestStretch);

    EXPECT_GT (check.checked, (juce::int64) (100 * hostRate)) << "too little was checked";
    EXPECT_EQ (check.silentInRegion, 0);
    EXPECT_EQ (check.soundOutsideRegion, 0);
    EXPECT_LE (check.worstError, 10.0) << "source samples from where a straight resampling plays";
    EXPECT_LT (check.widestStretch, 0.25) << "input repeated or skipped in steady playback";
}
