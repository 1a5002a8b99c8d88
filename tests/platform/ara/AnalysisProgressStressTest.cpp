/*
 * Six worker threads, two per audio source, each report 150 analyses of start, eight updates and
 * completion, while the main thread keeps running model-update rounds until all workers finish. A
 * final round after the joins delivers whatever was reported last. Each source's recorded progress
 * is then replayed in order, counting open analyses and checking update values.
 */
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ara;

// Workers report analysis progress while the message thread runs model-update rounds:
// every start and completion reaches the host, balanced, and values only ever rise
// within one analysis the host sees.
TEST (AnalysisProgressStress, ProgressFromManyThreadsReachesTheHostBalancedAndAscending)
{
    // Each source gets 2 * 150 = 300 analyses, each with 8 updates.
    constexpr int sourceCount = 3, workersPerSource = 2, analysesPerWorker = 150, updatesPerAnalysis = 8;

    const auto entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    std::vector<ARAAudioSource*> sources;

    // The audio content is never read; the sources exist only to carry progress.
    for (int i = 0; i < sourceCount; ++i)
        sources.push_back (host.addAudioSource (juce::AudioBuffer<float> (1, 16), 48000.0));

    // Counts workers still reporting; the main loop keeps pumping model updates until it reaches
    // zero.
    std::atomic<int> running { sourceCount * workersPerSource };
    std::vector<std::thread> workers;

    for (auto* source : sources)
    {
        for (int w = 0; w < workersPerSource; ++w)
        {
            workers.emplace_back ([source, &running]
            {
                for (int a = 0; a < analysesPerWorker; ++a)
                {
                    source->notifyAnalysisProgressStarted();

                    for (int u = 1; u <= updatesPerAnalysis; ++u)
                        source->notifyAnalysisProgressUpdated ((float) u / (updatesPerAnalysis + 1));

                    source->notifyAnalysisProgressCompleted();
                }

                --running;
            });
        }
    }

    while (running > 0)
        host.notifyModelUpdates();

    for (auto& worker : workers)
        worker.join();

    // Catches progress reported after the last round of the loop but before the joins.
    host.notifyModelUpdates();

    for (auto* source : sources)
    {
        int started = 0, completed = 0, open = 0;
        float lastValue = 0.0f;

        for (const auto& p : host.records.progressFor (source))
        {
            switch (p.state)
            {
                case ARAAnalysisProgressState::started:
                    ++started;
                    ++open;
                    // Reset at each start, so the rising check runs from the most recent start.
                    // Two workers share a source, so analyses may overlap; open only has to stay
                    // positive.
                    lastValue = 0.0f;
                    break;

                case ARAAnalysisProgressState::updated:
                    ASSERT_GT (open, 0);
                    ASSERT_GT (p.value, lastValue);
                    ASSERT_LE (p.value, 1.0f);
                    lastValue = p.value;
                    break;

                case ARAAnalysisProgressState::completed:
                    ++completed;
                    ASSERT_GT (open, 0);
                    --open;
                    break;
            }
        }

        // Each source must show exactly 300 starts and 300 completions.
        EXPECT_EQ (started, workersPerSource * analysesPerWorker);
        EXPECT_EQ (completed, workersPerSource * analysesPerWorker);
        EXPECT_EQ (open, 0);
    }
}
