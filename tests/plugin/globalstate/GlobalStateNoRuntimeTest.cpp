#include "plugin/globalstate/GlobalState.h"

#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray errorLinesOf (const juce::File& log)
{
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());

    juce::StringArray errors;

    for (const auto& line : lines)
        if (line.startsWith ("ERROR"))
            errors.add (line);

    return errors;
}

// This program is built into a folder without the runtime library, as a plug-in
// installed without it would be.
TEST (GlobalStateNoRuntime, DocumentsOpenWithAnalysisOffAndOneErrorLine)
{
    ASSERT_FALSE (getPluginFolder().getChildFile (OnnxRuntimeBinding::libraryFileName).exists());

    GlobalState first;
    juce::StringArray lines;
    lines.addLines (first.getLogFile().loadFileAsString());

    const auto errors = errorLinesOf (first.getLogFile());
    ASSERT_EQ (errors.size(), 1);
    EXPECT_TRUE (errors[0].contains (OnnxRuntimeBinding::libraryFileName)) << errors[0];
    EXPECT_GT (lines.indexOf (errors[0]), lines.indexOf ("Host DAW: " + juce::String (juce::PluginHostType().getHostDescription())))
        << "the binding runs after the host line";
    EXPECT_FALSE (OnnxRuntimeBinding::getInstance().isAvailable());

    // Analyses fail to load their model instead of bringing the host down.
    OnnxModelRunner runner;
    EXPECT_FALSE (loadEmbeddedModel ("general", runner));

    // The process does not try again for the next document.
    GlobalState second;
    EXPECT_TRUE (errorLinesOf (second.getLogFile()).isEmpty());
}
} // namespace
