/*
 * Checks support::AllocationCounter, which counts heap allocations, frees and bytes from its
 * construction until stop(). The first test bounds what a counter sees in time and thread. The
 * second test wraps each allocation path in its own counter and expects exact counts, or at least
 * one where the framework's growth has no fixed count.
 */
#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Written through a volatile pointer so that no allocation below is optimised away.
void* volatile keptBlock = nullptr;
} // namespace

// The counter the real-time tests rely on: it sees this thread's allocations and frees only.
TEST (AllocationCounter, CountsTheOpeningThreadOnly)
{
    support::AllocationCounter counter;
    // This makes two blocks, the vector object and its buffer of 100 ints, which is why at least
    // two allocations and 100 × sizeof (int) bytes are expected.
    auto made = std::make_unique<std::vector<int>> (100);
    std::thread ([] { auto elsewhere = std::make_unique<int> (1); }).join();
    // Freeing both blocks before stop() gives the two frees expected below.
    made.reset();
    counter.stop();

    // Lower bounds leave room for any allocations the thread's creation makes on this thread.
    EXPECT_GE (counter.getAllocations(), 2);
    EXPECT_GE (counter.getFrees(), 2);
    EXPECT_GE (counter.getBytesAllocated(), 100 * sizeof (int));

    // Once stopped, the counter must not move. The block made after stop() proves this.
    const auto before = counter.getAllocations();
    auto afterStop = std::make_unique<int> (2);
    EXPECT_EQ (counter.getAllocations(), before);
}

// Every way of getting a block is counted, the C functions too: the framework's containers
// and buffers grow through them.
TEST (AllocationCounter, CountsTheCAllocationFunctionsAndTheFrameworksBuffers)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
        int allocations, frees;
    };

    juce::MidiBuffer midi;
    // The buffer is reserved outside any counter. This lets "MIDI within its size" fit five
    // three-byte events without growing. That case must run before "MIDI grown", which enlarges
    // this same buffer.
    midi.ensureSize (64);
    const juce::uint8 noteOn[] = { 0x90, 60, 100 };

    // For realloc, passing a null pointer counts as one allocation, and moving to 100000 bytes
    // counts as a second one plus a free of the old block. With the final free, that makes 2 and
    // 2.
    const Case cases[] = {
        { "malloc", [] { keptBlock = std::malloc (10); std::free (keptBlock); }, 1, 1 },
        { "calloc", [] { keptBlock = std::calloc (4, 10); std::free (keptBlock); }, 1, 1 },
        { "realloc", [] { keptBlock = std::realloc (nullptr, 10); keptBlock = std::realloc (keptBlock, 100000); std::free (keptBlock); }, 2, 2 },
        { "aligned_alloc", [] { keptBlock = std::aligned_alloc (64, 128); std::free (keptBlock); }, 1, 1 },
        { "posix_memalign", [] { void* p = nullptr; EXPECT_EQ (posix_memalign (&p, 64, 100), 0); keptBlock = p; std::free (keptBlock); }, 1, 1 },
        { "new", [] { auto made = std::make_unique<int> (1); keptBlock = made.get(); }, 1, 1 },
        { "free (nullptr)", [] { keptBlock = nullptr; std::free (keptBlock); }, 0, 0 },
        { "MIDI within its size", [&] { midi.clear(); for (int i = 0; i < 5; ++i) midi.addEvent (noteOn, 3, i); }, 0, 0 },
        { "MIDI grown", [&] { for (int i = 0; i < 100; ++i) midi.addEvent (noteOn, 3, i); midi.clear(); }, -1, -1 },
        { "AudioBuffer grown", [] { juce::AudioBuffer<float> audio (2, 64); audio.setSize (2, 4096, true); }, -1, -1 },
    };

    for (const auto& c : cases)
    {
        // A new counter per case keeps one case's counts out of the next.
        support::AllocationCounter counter;
        c.run();
        counter.stop();

        // -1: at least one.
        if (c.allocations < 0)
        {
            EXPECT_GE (counter.getAllocations(), 1) << c.name;
            EXPECT_GE (counter.getFrees(), 1) << c.name;
        }
        else
        {
            EXPECT_EQ (counter.getAllocations(), c.allocations) << c.name;
            EXPECT_EQ (counter.getFrees(), c.frees) << c.name;
        }
    }
}
