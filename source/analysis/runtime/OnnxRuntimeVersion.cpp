/*
 * Logs the version text of the process's runtime binding, made on first use, or "unavailable" when
 * it reports none.
 */
#include "analysis/runtime/OnnxRuntimeVersion.h"

#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "plugin/logging/Logging.h"

void logOnnxRuntimeVersion()
{
    const auto& binding = OnnxRuntimeBinding::getInstance();
    const auto version = binding.getVersionString();
    logLine ("ONNX Runtime version: " + (version.isNotEmpty() ? version : juce::String ("unavailable")));
}
