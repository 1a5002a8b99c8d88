#pragma once

#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <atomic>
#include <functional>
#include <future>

/** One background analysis job: the worker runs as one asynchronous job of the standard
    library and hands its results over only through the task object.

    The controller builds the task, fills its reader list, calls startAnalysis(), polls
    isFinished() on the message thread and then reads the results; a started task is
    destroyed only after its worker has finished (the destructor waits for it).
*/
class AnalysisTask : public ZernoAnalysisCallbacks
{
public:
    ~AnalysisTask() override;

    /** Message thread: launches the worker on a pool thread, never on this one. */
    void startAnalysis();

    /** Message thread: sets the cancel flag, stops the worker's current step where it
        can (a note model run), waits for a started worker to end and empties the
        results. Safe on a task that never started. */
    void cancelAnalysis();

    /** Message thread: true when the worker has ended, or the task never started. */
    bool isFinished() const;

    bool isCancelled() override { return cancelFlag.load(); }

protected:
    AnalysisTask() = default;

    /** Message thread, just before the worker starts. */
    virtual void aboutToStart() {}

    /** The worker's body, on the pool thread. */
    virtual void runWorker() = 0;

    /** On the cancelling thread, after the cancel flag was set, while the worker may run:
        stops the step the worker is in, so that the wait for it is short. */
    virtual void interruptWorker() {}

    /** Empties the result list after a cancellation (the worker has ended). */
    virtual void clearResults() = 0;

    /** Runs one entry's analysis; an exception is logged as one "ERROR" line and ends
        the worker (earlier results stay). Returns false when the entry threw. */
    bool runEntry (const juce::String& what, const std::function<void()>& analyse);

private:
    std::atomic<bool> cancelFlag { false };
    std::future<void> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisTask)
};
