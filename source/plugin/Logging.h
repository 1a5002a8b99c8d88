#pragma once

#include <juce_core/juce_core.h>

/** Writes one diagnostic line to the process's current log, or to the debugger
    output when no log is open. Failure lines begin with "ERROR".
    Safe to call from any thread except the audio thread.
*/
void logLine (const juce::String& text);
