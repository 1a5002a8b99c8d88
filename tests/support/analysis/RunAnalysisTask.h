#pragma once

#include "analysis/tasks/AnalysisTask.h"

#include <chrono>
#include <thread>

namespace testsupport
{
/** Starts the task on its own thread and waits until it has finished. */
inline void runToEnd (AnalysisTask& task)
{
    task.startAnalysis();

    while (! task.isFinished())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
}
} // namespace testsupport
