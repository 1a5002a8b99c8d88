#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Counts the blocks in which a track found its note list locked by an edit, and writes
    the diagnostic line "!!!getNextMidiEvents LOCKED OUT : cnt = N" for each of them to
    standard error (the debugger output, never the log file).

    The audio thread only bumps an atomic counter; the lines are written from a timer on
    the message thread, because the audio thread must not format text or do I/O.
    Shared by every player of the process through juce::SharedResourcePointer.
*/
class ListLockoutReporter final : private juce::Timer
{
public:
    ListLockoutReporter();
    ~ListLockoutReporter() override;

    /** Counts one lock-out. Any thread; real-time safe. */
    static void noteLockedOut() noexcept;

    /** The number of lock-outs in this process so far. */
    static int getCount() noexcept;

    /** Writes the lines of lock-outs not yet reported, each once per process. Message thread. */
    void flush();

private:
    void timerCallback() override { flush(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListLockoutReporter)
};
