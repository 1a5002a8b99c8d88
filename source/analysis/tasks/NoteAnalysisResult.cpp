/*
 * Writes the silence line for a note result; a null result or one not marked silent logs nothing.
 */
#include "analysis/tasks/NoteAnalysisResult.h"

#include "plugin/logging/Logging.h"

void logWhenSilent (const std::shared_ptr<AAudioToPitch::OutputResults>& result, const juce::String& sourceName)
{
    if (result != nullptr && result->silent)
        logLine ("Audio to MIDI analysis of " + sourceName + ": silent (its peak is at or below -84 dBFS), no notes");
}
