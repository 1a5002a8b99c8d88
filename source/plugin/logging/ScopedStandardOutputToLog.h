#pragma once

#include <juce_core/juce_core.h>

/** Points std::cout at the process's dbg_stream_for_cout while at least one
    instance lives.

    The first instance saves the buffer std::cout had (the host's), and the last one
    to go puts it back, so the host's standard output never points at a buffer of a
    module that may be unloaded. While it is redirected, std::cerr (the debugger
    output) does not flush std::cout. Message thread.
*/
class ScopedStandardOutputToLog
{
public:
    ScopedStandardOutputToLog();
    ~ScopedStandardOutputToLog();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedStandardOutputToLog)
};
