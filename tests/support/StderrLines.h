#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace testsupport
{
/** The lines a statement writes to standard error (where log lines go while no log is open). */
template <typename Statement>
juce::StringArray stderrLinesOf (Statement&& statement)
{
    testing::internal::CaptureStderr();
    statement();
    return juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStderr()).trimEnd());
}

/** The lines that start with the prefix, in their order. */
inline juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& prefix)
{
    juce::StringArray found;

    for (const auto& line : lines)
        if (line.startsWith (prefix))
            found.add (line);

    return found;
}
} // namespace testsupport
