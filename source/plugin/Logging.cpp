/*
 * Forwards each line unchanged to JUCE's Logger::outputDebugString.
 */
#include "plugin/Logging.h"

void logLine (const juce::String& text)
{
    juce::Logger::outputDebugString (text);
}
