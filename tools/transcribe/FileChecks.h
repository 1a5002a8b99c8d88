#pragma once

#include <juce_core/juce_core.h>

/** What is wrong with an output path before the analysis starts, or empty: links that
    lead round in a loop, or, once links are followed, a folder, a folder that does not
    exist or is a file, or something the system does not let this process write (with
    the system's reason).
*/
juce::String findOutputProblem (const juce::File& output);
