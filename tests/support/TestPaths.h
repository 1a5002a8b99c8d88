#pragma once

#include <juce_core/juce_core.h>

/** Where the tests find the checkout and the files the build makes for them. Only TestPaths.cpp
    is compiled with the tree's absolute paths, so every other test file stays the same in any
    clone or worktree and the compiler cache can share it. */
namespace testsupport
{
/** The root of the source checkout. */
juce::File sourceDirectory();

/** The build tree's folder of generated test files (test models, rendered clips). */
juce::File testDataDirectory();

/** The example recordings and the MIDI files they were rendered from. */
inline juce::File examplesDirectory() { return sourceDirectory().getChildFile ("resources/examples"); }
} // namespace testsupport
