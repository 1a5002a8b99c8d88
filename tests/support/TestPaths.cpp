/*
 * Test folders come from absolute paths the build compiles in.
 */
#include "TestPaths.h"

namespace testsupport
{
juce::File sourceDirectory() { return juce::File (ZERNO_SOURCE_DIR); }

juce::File testDataDirectory() { return juce::File (ZERNO_TEST_DATA_DIR); }
} // namespace testsupport
