#include "analysis/runtime/OnnxRuntimeBinding.h"

#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OrtApi.h"
#include "plugin/logging/Logging.h"

#include "BinaryData.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <iostream>

namespace
{
constexpr const char* disabledNote = "; note analysis is disabled";

struct LibraryCloser
{
    void operator() (void* handle) const noexcept { ::dlclose (handle); }
};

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
void OnnxRuntimeBinding::EnvironmentReleaser::operator() (OrtEnv* env) const noexcept
{
    OrtC::call<OrtC::ReleaseEnv> (*api, env);
}

OnnxRuntimeBinding::OnnxRuntimeBinding (const juce::File& libraryFile)
{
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

OrtEnv* OnnxRuntimeBinding::getEnvironment()
{
    const std::scoped_lock lock (environmentLock);

    if (environment == nullptr)
    {
        if (api == nullptr)
            throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);

        OrtEnv* created = nullptr;
        const auto status = OrtC::call<OrtC::CreateEnv> (*api, OrtC::loggingLevelWarning, "Tembla", &created);
        std::unique_ptr<OrtEnv, EnvironmentReleaser> owned (created, EnvironmentReleaser { api });
        OrtC::check (*api, status);
        ++environmentsCreated;

        // Kept only once fully set up: a failure here releases it and a later call retries.
        OrtC::check (*api, OrtC::call<OrtC::SetLanguageProjection> (*api, owned.get(), OrtC::languageProjectionCpp));
        environment = std::move (owned);
    }

    return environment.get();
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

void bindOnnxRuntime()
{
    OnnxRuntimeBinding::getInstance();
}

OrtEnv* getOrtEnvironment()
{
    return OnnxRuntimeBinding::getInstance().getEnvironment();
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
