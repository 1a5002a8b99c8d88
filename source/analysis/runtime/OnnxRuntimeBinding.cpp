#include "analysis/runtime/OnnxRuntimeBinding.h"

#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OrtApi.h"
#include "plugin/logging/Logging.h"

#include "BinaryData.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
constexpr const char* disabledNote = "; note analysis is disabled";

struct LibraryCloser
{
    void operator() (void* handle) const noexcept { ::dlclose (handle); }
};

/** The runtime's own usage reporting, off for the whole process before the library is
    opened: it is started with the first environment and reads this once. Its uploader
    thread is stopped only by the runtime's static destructors, so it still runs while
    the process's exit handlers free what it reads; it also writes a device id under the
    user's home and sends it over the network.
*/
void turnOffRuntimeTelemetry()
{
    ::setenv ("ORT_DISABLE_TELEMETRY", "1", 1);
}

const OrtApi* fetchApi (void* library, const juce::File& libraryFile, juce::String& version)
{
    const auto getApiBase = reinterpret_cast<OrtGetApiBaseFunction> (::dlsym (library, "OrtGetApiBase"));

    if (getApiBase == nullptr)
    {
        logLine ("ERROR: " + libraryFile.getFullPathName() + " has no OrtGetApiBase" + disabledNote);
        return nullptr;
    }

    const auto* base = getApiBase();
    const auto* api = base != nullptr ? base->GetApi (OrtC::apiVersion) : nullptr;
    version = base != nullptr ? juce::String (base->GetVersionString()) : juce::String ("unknown");

    if (api == nullptr)
    {
        logLine ("ERROR: ONNX Runtime " + version + " offers no API version " + juce::String (OrtC::apiVersion)
                 + disabledNote);
    }

    return api;
}

} // namespace

//==============================================================================
OnnxRuntimeBinding::OnnxRuntimeBinding (const juce::File& libraryFile)
{
    turnOffRuntimeTelemetry();

    // Opened by full path: the host's library search path stays as it is, and the
    // runtime's symbols stay out of the global namespace of the host process.
    std::unique_ptr<void, LibraryCloser> library (::dlopen (libraryFile.getFullPathName().toRawUTF8(),
                                                            RTLD_NOW | RTLD_LOCAL));

    if (library == nullptr)
    {
        const auto* reason = ::dlerror();
        logLine ("ERROR: cannot load ONNX Runtime from " + libraryFile.getFullPathName() + " ("
                 + juce::String (reason != nullptr ? reason : "unknown reason") + ")" + disabledNote);
        return;
    }

    api = fetchApi (library.get(), libraryFile, versionString);

    // A bound runtime is never unloaded: threads that ran it keep thread-local state in
    // it, and its own clean-up expects to run at process exit.
    if (api != nullptr)
        library.release();
}

OnnxRuntimeBinding::~OnnxRuntimeBinding()
{
    environment.reset();
}

OnnxRuntimeBinding& OnnxRuntimeBinding::getInstance()
{
    // A function-local static is the process's once flag: a second thread waits here
    // until the first has finished binding.
    static OnnxRuntimeBinding instance (getPluginFolder().getChildFile (libraryFileName));
    return instance;
}

OnnxRuntimeBinding::Use::Use (OnnxRuntimeBinding& bindingToUse)
    : binding (bindingToUse)
{
    const std::scoped_lock lock (binding.environmentLock);
    ++binding.users;
}

OnnxRuntimeBinding::Use::~Use()
{
    std::shared_ptr<OrtEnv> share;

    {
        const std::scoped_lock lock (binding.environmentLock);

        if (--binding.users == 0)
            share = std::move (binding.environment);
    }

    // Released outside the lock, when no session holds it any more.
    share.reset();
}

std::shared_ptr<OrtEnv> OnnxRuntimeBinding::getEnvironment()
{
    const std::scoped_lock lock (environmentLock);

    if (environment == nullptr)
        environment = aliveEnvironment.lock();

    if (environment == nullptr)
    {
        if (api == nullptr)
            throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);

        OrtEnv* created = nullptr;
        const auto status = OrtC::call<OrtC::CreateEnv> (*api, OrtC::loggingLevelWarning, "Tembla", &created);
        std::shared_ptr<OrtEnv> owned (created, OrtC::Releaser<OrtC::ReleaseEnv> { api });
        OrtC::check (*api, status);
        ++environmentsCreated;

        // Kept only once fully set up: a failure here releases it and a later call retries.
        OrtC::check (*api, OrtC::call<OrtC::SetLanguageProjection> (*api, owned.get(), OrtC::languageProjectionCpp));
        environment = std::move (owned);
        aliveEnvironment = environment;
    }

    return environment;
}

bool OnnxRuntimeBinding::hasEnvironment() const
{
    const std::scoped_lock lock (environmentLock);
    return ! aliveEnvironment.expired();
}

//==============================================================================
juce::File getPluginFolder()
{
    Dl_info info {};
    link_map* module = nullptr;

    if (::dladdr1 (reinterpret_cast<const void*> (&getPluginFolder), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) == 0)
        return juce::File::getCurrentWorkingDirectory();

    // For the main program the loader reports argv[0], which may be a bare name.
    std::error_code error;
    const std::filesystem::path modulePath = (module != nullptr && module->l_name[0] == '\0')
                                                 ? std::filesystem::read_symlink ("/proc/self/exe", error)
                                                 : std::filesystem::path (info.dli_fname != nullptr ? info.dli_fname : "");

    if (error || ! modulePath.has_parent_path())
        return juce::File::getCurrentWorkingDirectory();

    return juce::File::getCurrentWorkingDirectory().getChildFile (modulePath.parent_path().string());
}

juce::String getEmbeddedModelName (const juce::String& algorithmName)
{
    if (algorithmName == "grand piano" || algorithmName == "guitar dist")
        return algorithmName;

    return "general";
}

std::span<const char> getEmbeddedModel (const juce::String& modelName)
{
    const auto fileName = modelName + ".onnx";

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            return { data, static_cast<std::size_t> (data != nullptr ? size : 0) };
        }
    }

    return {};
}

bool loadEmbeddedModel (const juce::String& algorithmName, OnnxModelRunner& runner)
{
    const auto modelName = getEmbeddedModelName (algorithmName);
    const auto model = getEmbeddedModel (modelName);

    if (model.empty())
    {
        std::cerr << "ERROR Loading model: no \"" << modelName << "\" model is embedded in this build" << std::endl;
        return false;
    }

    // The resource's real length: the bytes beyond it are not the model's.
    return runner.createSession (model.data(), model.size());
}
