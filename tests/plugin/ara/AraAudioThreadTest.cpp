#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/plugin/PlayingAraDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testara;

namespace
{
/** Renders blocks from a song position into the given block (made by the caller, outside
    any counting); the loudest sample, or -1 when a block failed. */
float render (PlayingAraDocument& doc, juce::AudioBuffer<float>& block, juce::int64 from, int blocks, bool playing)
{
    float loudest = 0.0f;

    for (int b = 0; b < blocks; ++b)
    {
        block.clear();

        if (! doc.process (block, from + b * block.getNumSamples(), playing))
            return -1.0f;

        loudest = std::max (loudest, block.getMagnitude (0, block.getNumSamples()));
    }

    return loudest;
}
} // namespace

// The renderers of an ARA instance on the audio thread, playing and stopped: no block
// allocates or frees, and none locks a mutex of the controller (its processing lock; the
// framework's keyboard state inside it is locked by the keyboard's synth).
TEST (AraAudioThread, SteadyBlocksOfBothRenderersTakeNoLockOfTheControllerAndAllocateNothing)
{
    if (! support::LockCounter::isAvailable())
        GTEST_SKIP() << "mutex functions cannot be replaced in this build";

    PlayingAraDocument doc;
    ASSERT_TRUE (doc.bound);
    const auto& controller = doc.controller();
    const auto& keyboard = doc.controller().getKeyboardState();
    juce::AudioBuffer<float> block (2, PlayingAraDocument::blockSize);

    for (const auto playing : { true, false })
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        // The first blocks fill the reading chain's buffers and start the notes.
        ASSERT_GE (render (doc, block, 0, 40, playing), 0.0f);

        constexpr int blocks = 400;
        support::AllocationCounter allocations;
        support::LockCounter locks;
        const auto loudest = render (doc, block, 40 * PlayingAraDocument::blockSize, blocks, playing);
        locks.stop();
        allocations.stop();

        EXPECT_EQ (allocations.getAllocations(), 0);
        EXPECT_EQ (allocations.getFrees(), 0);
        EXPECT_EQ (locks.countLocksInside (&controller, sizeof (ZernoDocumentController))
                       - locks.countLocksInside (&keyboard, sizeof (keyboard)),
                   0)
            << "in " << blocks << " blocks";
        EXPECT_TRUE (loudest > 0.05f || ! playing) << loudest;
    }
}
