#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Output files written under hidden temporary names beside their targets and moved
    into place only once all of them were written, so that a failure leaves neither a
    partial result nor a changed earlier one. Staged files not committed are deleted.
*/
class StagedOutputFiles
{
public:
    StagedOutputFiles() = default;

    /** The temporary file to write the target's content to. */
    juce::File stage (const juce::File& target);

    /** Moves every staged file onto its target (each move replaces the target at once);
        false when a move failed, with the failing target in getFailedTarget().
    */
    bool commit();

    const juce::File& getFailedTarget() const noexcept { return failedTarget; }

private:
    std::vector<std::unique_ptr<juce::TemporaryFile>> staged;
    juce::File failedTarget;

    JUCE_DECLARE_NON_COPYABLE (StagedOutputFiles)
};
