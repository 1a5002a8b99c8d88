#include "analysis/runtime/OnnxModelRunner.h"
#include "support/TestModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int numThreads = 8;

/** Starts every thread's work at once, so first-use paths really meet. */
template <typename Work>
void runTogether (Work&& work)
{
    std::atomic<int> waiting { numThreads };
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
    {
        threads.emplace_back ([&]
                              {
                                  --waiting;
                                  while (waiting.load() > 0)
                                      std::this_thread::yield();

                                  work();
                              });
    }

    for (auto& thread : threads)
        thread.join();
}
} // namespace

TEST (OnnxRuntimeStress, ThreadsLoadingAtOnceShareOneEnvironment)
{
    const auto model = TestModels::ramp();
    ASSERT_GT (model.getSize(), 0u);

    // A binding of its own, so its environment does not exist yet whatever ran before.
    OnnxRuntimeBinding binding (getPluginFolder().getChildFile (OnnxRuntimeBinding::libraryFileName));
    ASSERT_TRUE (binding.isAvailable());

    std::atomic<int> loaded { 0 };
    runTogether ([&]
                 {
                     OnnxModelRunner runner (binding);

                     if (runner.createSession (model.getData(), model.getSize()))
                         ++loaded;
                 });

    EXPECT_EQ (loaded.load(), numThreads);
    EXPECT_EQ (binding.getNumEnvironmentsCreated(), 1);
}

TEST (OnnxRuntimeStress, ProcessBindingIsMadeOnceWhileThreadsAskForIt)
{
    std::atomic<int> loaded { 0 };
    const auto model = TestModels::ramp();

    // What each thread saw before its load: earlier tests may have made environments.
    std::vector<int> environmentsSeen (numThreads);
    std::atomic<size_t> nextThread { 0 };

    runTogether ([&]
                 {
                     environmentsSeen[nextThread++] = OnnxRuntimeBinding::getInstance().getNumEnvironmentsCreated();
                     OnnxModelRunner runner;

                     if (runner.createSession (model.getData(), model.getSize()))
                         ++loaded;
                 });

    EXPECT_EQ (loaded.load(), numThreads);
    // The first environment made here came after its maker had looked.
    const auto environmentsBefore = *std::min_element (environmentsSeen.begin(), environmentsSeen.end());
    EXPECT_LE (OnnxRuntimeBinding::getInstance().getNumEnvironmentsCreated() - environmentsBefore, 1);
}
