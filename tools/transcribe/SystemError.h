#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** The system's reason for an error number as the tool's messages end with it, in lower
    case: "no such file or directory". */
inline juce::String describeSystemError (int errorNumber)
{
    return juce::String (std::strerror (errorNumber)).toLowerCase();
}
