#pragma once

#include "plugin/logging/Logging.h"

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Makes a temporary file the process's current log while it exists, so that a test
    sees exactly the lines written through logLine (not the standard streams). */
class LogCapture
{
public:
    LogCapture() { setCurrentFileLogger (&logger); }
    ~LogCapture() { setCurrentFileLogger (nullptr); }

    /** The logged lines that begin with the prefix, in order. */
    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (file.getFile().loadFileAsString()))
            if (line.startsWith (prefix))
                lines.add (line);

        return lines;
    }

private:
    juce::TemporaryFile file { ".txt" };
    juce::FileLogger logger { file.getFile(), {} };

    JUCE_DECLARE_NON_COPYABLE (LogCapture)
};
} // namespace testsupport
