#pragma once

#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "support/TestModels.h"

#include <string>
#include <vector>

namespace testsupport
{
/** The note analysis with model bytes of the test's choice in place of the embedded
    models: no bytes stands for a model this build does not hold. */
class ModelBytesAlgorithm : public OvfProcessingAlgorithm
{
public:
    explicit ModelBytesAlgorithm (juce::MemoryBlock modelBytes) : bytes (std::move (modelBytes)) {}

    bool loadModel (std::string) override
    {
        return ! bytes.isEmpty() && getRunner().createSession (bytes.getData(), bytes.getSize());
    }

private:
    juce::MemoryBlock bytes;
};

/** One way for the note model to fail: its name, the bytes a ModelBytesAlgorithm loads,
    and how many ERROR lines the model runner logs itself before the analysis gives up
    (a load failure goes to standard error, not the log). */
struct ModelFailure
{
    std::string what;
    juce::MemoryBlock model;
    int runnerErrorLines = 0;
};

/** A model missing from the build, a corrupt one, and one that loads but whose run fails
    (its outputs have 87 rows, not 88). */
inline std::vector<ModelFailure> modelFailures()
{
    juce::MemoryBlock corrupt (4096);

    for (size_t i = 0; i < corrupt.getSize(); ++i)
        corrupt[i] = static_cast<char> (0x5A ^ (i * 7));

    return { { "missing model", {} }, { "corrupt model", corrupt }, { "failing run", TestModels::load ("rows_87.onnx"), 1 } };
}
} // namespace testsupport
