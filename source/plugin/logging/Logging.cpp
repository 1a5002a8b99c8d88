#include "plugin/logging/Logging.h"

#include <mutex>

namespace
{
// Worker threads log while documents open and close on the message thread: the
// lock keeps a logger alive for the whole of a line being written to it.
std::mutex currentFileLoggerLock;
juce::FileLogger* currentFileLogger = nullptr;
} // namespace

void logLine (const juce::String& text)
{
    const std::scoped_lock lock (currentFileLoggerLock);

    if (currentFileLogger != nullptr)
        currentFileLogger->logMessage (text);
    else
        juce::Logger::outputDebugString (text);
}

void setCurrentFileLogger (juce::FileLogger* logger)
{
    const std::scoped_lock lock (currentFileLoggerLock);
    currentFileLogger = logger;
}
