#include "plugin/globalstate/GlobalState.h"

#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "support/StressLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Documents open and close on the message thread while analysis workers of other
// documents ask for the runtime: the library is bound once for the whole process.
TEST (GlobalStateStressTest, DocumentsComeAndGoWhileThreadsAskForTheRuntimeBinding)
{
    // As in a host: the desktop exists before any document (see LoggingStressTest).
    juce::Desktop::getInstance();

    std::atomic<bool> running { true };
    std::atomic<int> requests { 0 };
    std::vector<std::vector<const OnnxRuntimeBinding*>> seen (4);
    std::vector<int> environmentsBefore (seen.size()); // each worker's first look: earlier tests may have made some
    std::vector<std::thread> workers;

    for (size_t i = 0; i < seen.size(); ++i)
    {
        workers.emplace_back ([&running, &requests, &bindings = seen[i], &environments = environmentsBefore[i]]
        {
            environments = OnnxRuntimeBinding::getInstance().getNumEnvironmentsCreated();

            do
            {
                bindings.push_back (&OnnxRuntimeBinding::getInstance());
                ++requests;
            } while (running);
        });
    }

    // On a loaded machine the six documents may be gone before any worker asked a second
    // time, so documents go on coming and going until one has.
    support::StressLoop loop;

    for (int i = 0; loop.goesOn (i >= 6, requests.load() > 4); ++i)
    {
        auto first = std::make_unique<GlobalState>();
        GlobalState second;
        first.reset();
    }

    running = false;

    for (auto& worker : workers)
        worker.join();

    std::set<const OnnxRuntimeBinding*> bindings;

    for (const auto& list : seen)
        bindings.insert (list.begin(), list.end());

    EXPECT_GT (requests.load(), 4);
    EXPECT_TRUE (loop.endedSoonAfterItsMinimum());
    ASSERT_EQ (bindings.size(), 1u);
    EXPECT_TRUE ((*bindings.begin())->isAvailable());
    EXPECT_LE ((*bindings.begin())->getNumEnvironmentsCreated() - *std::min_element (environmentsBefore.begin(), environmentsBefore.end()), 1);
}
} // namespace
