/*
 * Returns the process-wide planner mutex, created on first call.
 */
#include "analysis/algorithm/FftwPlannerLock.h"

std::mutex& getFftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
