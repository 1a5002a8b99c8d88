/*
 * Wraps one ONNX Runtime session behind the process binding: the constructor makes run options
 * when an API exists, and createSession builds and configures session options, creates a session
 * from the in-memory model, and only then replaces the held one. Every failure inside
 * createSession, a missing runtime included, surfaces as an exception caught there and turned into
 * false.
 */
#include "analysis/OnnxModelRunner.h"

#include "analysis/OrtApi.h"

#include <iostream>

namespace
{
const OrtApi& requireApi (const OnnxRuntimeBinding& runtime)
{
    if (const auto* api = runtime.getApi())
        return *api;

    throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);
}
} // namespace

void OnnxModelRunner::RunOptionsReleaser::operator() (OrtRunOptions* options) const noexcept
{
    OrtC::call<OrtC::ReleaseRunOptions> (*api, options);
}

OnnxModelRunner::OnnxModelRunner (OnnxRuntimeBinding& runtimeToUse)
    : runtime (runtimeToUse)
{
    if (const auto* api = runtime.getApi())
    {
        OrtRunOptions* options = nullptr;
        const auto status = OrtC::call<OrtC::CreateRunOptions> (*api, &options);
        // Ownership is taken before the status check so that, if check throws, the member releases
        // what was made as the constructor unwinds.
        runOptions = { options, RunOptionsReleaser { api } };
        OrtC::check (*api, status);
    }
}

OnnxModelRunner::~OnnxModelRunner()
{
    // Drops only this runner's reference; holders of getSession keep the session alive.
    session.reset();
    runOptions.reset();
}

void OnnxModelRunner::configureSessionOptions (OrtSessionOptions& options)
{
    const auto& api = requireApi (runtime);
    OrtC::check (api, OrtC::call<OrtC::RunOptionsUnsetTerminate> (api, runOptions.get()));
    OrtC::check (api, OrtC::call<OrtC::AddSessionConfigEntry> (api, &options, "session.use_device_allocator_for_initializers", "1"));
    OrtC::check (api, OrtC::call<OrtC::AddRunConfigEntry> (api, runOptions.get(), "memory.enable_memory_arena_shrinkage", "cpu:0"));
}

bool OnnxModelRunner::createSession (const void* modelData, std::size_t modelSize)
{
    try
    {
        const auto& api = requireApi (runtime);

        // Run options are absent when the runner was constructed without a runtime, so loading
        // fails even if the API is available now.
        if (runOptions == nullptr)
            throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);

        using namespace OrtC;
        auto options = create<OrtSessionOptions, ReleaseSessionOptions, CreateSessionOptions> (api);
        configureSessionOptions (*options);
        check (api, call<SetSessionGraphOptimizationLevel> (api, options.get(), graphOptimizationExtended));

        auto created = create<OrtSession, ReleaseSession, CreateSessionFromArray> (api, runtime.getEnvironment(),
                                                                                  modelData, modelSize, options.get());
        // The held session is replaced only here, after every call that can throw has succeeded.
        session = std::shared_ptr<OrtSession> (std::move (created));
        return true;
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR Loading model: " << e.what() << std::endl;
    }
    catch (...)
    {
        std::cerr << "ERROR Loading model: Unknown exception occurred." << std::endl;
    }

    return false;
}
