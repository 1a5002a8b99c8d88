#pragma once

#include <juce_core/juce_core.h>

/** A piece of work whose progress a gauge may observe. The note editor's gauges observe
    none: they show an undetermined progress while the pitch model reports an analysis.
*/
class ProgressMonitorTask
{
public:
    virtual ~ProgressMonitorTask() = default;

    /** Done so far, 0 to 1; a negative value means unknown. Any thread. */
    virtual double getProgress() const = 0;
};
