#pragma once

#include <juce_core/juce_core.h>

/** Writes one diagnostic line to the process's current log, or to the debugger
    output when no log is open. Failure lines begin with "ERROR".
    Safe to call from any thread except the audio thread.
*/
void logLine (const juce::String& text);

/** Makes the given logger the process's current log (nullptr: none), so that
    logLine writes there. The logger is not owned; clear it before deleting the logger.
    Waits for a line being written to finish, so the previous logger may be deleted
    as soon as this returns. Called on the message thread by the document log.
*/
void setCurrentFileLogger (juce::FileLogger* logger);
