#pragma once

#include "support/TestPaths.h"

#include <juce_core/juce_core.h>

/** The ONNX models the build generates for tests and benchmarks (tests/models/make_test_models.py). */
namespace TestModels
{
/** The bytes of a generated model file; empty when it is missing. */
inline juce::MemoryBlock load (const char* fileName)
{
    juce::MemoryBlock bytes;
    testsupport::testDataDirectory().getChildFile (fileName).loadFileAsData (bytes);
    return bytes;
}

/** The model that echoes a ramp input and numbers its frames. */
inline juce::MemoryBlock ramp() { return load ("ramp_model.onnx"); }

/** The ramp model behind minutes of work: a run that a test can stop while it is under way. */
inline juce::MemoryBlock slow() { return load ("slow_model.onnx"); }
} // namespace TestModels
