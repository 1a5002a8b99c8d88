#include "plugin/logging/ScopedStandardOutputToLog.h"

#include "plugin/logging/dbg_stream_for_cout.h"

#include <iostream>
#include <mutex>

namespace
{
std::mutex redirectLock;
int numUsers = 0;
std::streambuf* hostBuffer = nullptr;
std::ostream* hostErrorTie = nullptr;
} // namespace

ScopedStandardOutputToLog::ScopedStandardOutputToLog()
{
    const std::scoped_lock lock (redirectLock);
    auto* previous = std::cout.rdbuf (&dbg_stream_for_cout::getInstance());

    if (numUsers++ == 0)
    {
        hostBuffer = previous;

        // Debugger output is std::cerr here, which flushes std::cout before every
        // write: each log line would flush standard output back into the log.
        hostErrorTie = std::cerr.tie (nullptr);
    }
}

ScopedStandardOutputToLog::~ScopedStandardOutputToLog()
{
    const std::scoped_lock lock (redirectLock);

    if (--numUsers == 0)
    {
        std::cout.rdbuf (hostBuffer);
        std::cerr.tie (hostErrorTie);
        hostBuffer = nullptr;
        hostErrorTie = nullptr;
    }
}
