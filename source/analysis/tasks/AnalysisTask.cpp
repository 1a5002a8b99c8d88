/*
 * Runs a task's worker as one std::async job and ties it to the task's lifetime. Start launches it
 * once. Cancel sets the shared flag, interrupts the current step and waits. The destructor waits
 * too, so the worker never outlives the object it calls back into.
 */
#include "analysis/tasks/AnalysisTask.h"

#include "plugin/logging/Logging.h"

#include <chrono>

AnalysisTask::~AnalysisTask()
{
    if (worker.valid())
        worker.wait();
}

void AnalysisTask::startAnalysis()
{
    jassert (! worker.valid());
    aboutToStart();
    worker = std::async (std::launch::async, [this] { runWorker(); });
}

void AnalysisTask::cancelAnalysis()
{
    cancelFlag.exchange (true);

    // After the flag: a step the worker begins after this stop must see the flag.
    interruptWorker();

    // Waiting here means clearResults below cannot race with the worker's last push_back.
    if (worker.valid())
        worker.wait();

    clearResults();
}

bool AnalysisTask::isFinished() const
{
    // wait_for with a zero timeout polls the future without blocking the message thread.
    return ! worker.valid() || worker.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

bool AnalysisTask::runEntry (const juce::String& what, const std::function<void()>& analyse)
{
    try
    {
        analyse();
        return true;
    }
    catch (const std::exception& e)
    {
        logLine ("ERROR Analysis of " + what + " failed: " + e.what());
    }
    catch (...)
    {
        logLine ("ERROR Analysis of " + what + " failed");
    }

    return false;
}
