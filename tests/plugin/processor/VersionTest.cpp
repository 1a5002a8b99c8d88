#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The build's version is defined once; the plug-in's VST3 version and its welcome line
// show exactly that text, leading zero included.
TEST (Version, TheProjectAndThePlugInHaveOneVersion)
{
    EXPECT_STREQ (ZERNO_PROJECT_VERSION, "1.2.01");
    EXPECT_STREQ (JucePlugin_VersionString, ZERNO_PROJECT_VERSION);
}
