#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Output files written only once all of them could be: a failure leaves neither a
    partial result nor a changed earlier one.

    A regular file (or one that does not exist yet) is written under a hidden temporary
    name beside the file its path names once links are followed, and moved over it at
    the end, so a link is kept and its target replaced. Anything else that exists (a
    device, a FIFO) is written into at the end and never replaced. Staged files not
    committed are deleted.
*/
class StagedOutputFiles
{
public:
    StagedOutputFiles() = default;

    /** Keeps the content for the target; false, with getError() set, when it could not be staged. */
    bool stage (const juce::File& target, const juce::MemoryBlock& content);

    /** Writes into every special target, then moves every staged file onto its target;
        false, with getError() set, when one of them failed. */
    bool commit();

    /** "cannot write <target>: <the system's reason>" after a failure. */
    const juce::String& getError() const noexcept { return error; }

private:
    struct Output
    {
        juce::File target;
        juce::MemoryBlock content;
        std::unique_ptr<juce::TemporaryFile> staged; // none for a special target
    };

    bool failWithSystemReason (const juce::File& target, int errorNumber);

    std::vector<Output> outputs;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (StagedOutputFiles)
};
