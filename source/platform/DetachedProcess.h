#pragma once

#include <juce_core/juce_core.h>

/** Starts a program that runs on its own, such as the desktop's file browser: this
    process neither waits for it nor keeps it as a child. The framework's ChildProcess
    never reaps a program it started, so every start would leave a finished child
    behind for as long as the host runs.
*/
class DetachedProcess
{
public:
    /** Runs the program named by the first argument (looked up on the PATH) with the
        rest as its arguments, no shell between, its standard streams on /dev/null.
        Returns once the program has started; false, with one log line, when it could
        not be started. Message thread. */
    static bool start (const juce::StringArray& arguments);

private:
    DetachedProcess() = delete;
};
