#pragma once

#include "analysis/OnnxRuntimeBinding.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

struct OrtRunOptions;
struct OrtSession;
struct OrtSessionOptions;

/** Holds one note-model session with its run options and tensor names.

    A runner is used by one analysis worker thread at a time; none of its methods is
    real-time safe.
*/
class OnnxModelRunner
{
public:
    /** Creates the run options on the given binding (the process's by default). When the
        runtime is unavailable the runner is made without them and every load fails;
        a runtime that refuses the run options raises Ort::Exception.
    */
    explicit OnnxModelRunner (OnnxRuntimeBinding& runtime = OnnxRuntimeBinding::getInstance());
    ~OnnxModelRunner();

    /** Creates a session from a model held in memory (size bytes at data). On success the
        new session replaces the held one and true is returned; on failure one line
        "ERROR Loading model: " plus the runtime's message goes to standard error, the
        held session stays and false is returned.
    */
    bool createSession (const void* modelData, std::size_t modelSize);

    /** The held session; null until a model was loaded. */
    std::shared_ptr<OrtSession> getSession() const { return session; }

private:
    struct RunOptionsReleaser
    {
        const OrtApi* api;
        void operator() (OrtRunOptions* options) const noexcept;
    };

    OnnxRuntimeBinding& runtime;
    std::unique_ptr<OrtRunOptions, RunOptionsReleaser> runOptions;
    std::shared_ptr<OrtSession> session;

    static constexpr std::array<const char*, 2> inputNames { "input", "onset_thresh" };
    static constexpr std::array<const char*, 3> outputNames { "onset", "velocity", "note" };
    const std::array<std::string, 3> outputKeys { outputNames[0], outputNames[1], outputNames[2] };

    /** The options every session gets; touches this runner's run options too. */
    void configureSessionOptions (OrtSessionOptions& options);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnnxModelRunner)
};
