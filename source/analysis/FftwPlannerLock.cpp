/*
 * A function-local static gives one process-wide mutex, built on first use.
 */
#include "analysis/FftwPlannerLock.h"

std::mutex& getFftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}
