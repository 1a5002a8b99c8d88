#pragma once

#include "analysis/runtime/OrtException.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

struct OrtApi;
struct OrtEnv;
class OnnxModelRunner;

/** A binding to the ONNX Runtime library: the opened library, its API table and the
    runtime environment that every session of the binding shares.

    The process uses one binding (getInstance), made from the library shipped beside
    this module. When the library, its entry point or its API table is missing, the
    binding logs one "ERROR" line and stays unavailable: every model load through it
    then fails and analysis yields empty results, so the host is never brought down.

    The environment lives while the binding's users do (see Use): the runtime's objects
    end with the last document, not among the process's exit handlers.
*/
class OnnxRuntimeBinding
{
public:
    /** The file name of the runtime library beside the module. */
    static constexpr const char* libraryFileName = "libonnxruntime_vorl.so";

    /** Opens the library at this full path and fetches its API table; on failure logs
        one "ERROR" line. Never changes the process's library search path.
    */
    explicit OnnxRuntimeBinding (const juce::File& libraryFile);

    /** Lets go of the binding's share of the environment; a bound library stays loaded
        until the process ends. */
    ~OnnxRuntimeBinding();

    /** The process's binding to the library beside this module, bound on the first
        call (later calls wait until that has finished). Any thread.
    */
    static OnnxRuntimeBinding& getInstance();

    /** One user of a binding's environment, such as an open document. The environment,
        made on the first model load, is kept while a user lives, so later loads reuse
        it; when the last user ends, the binding lets it go, and it is released as soon
        as no session made on it remains. Any thread.
    */
    class Use
    {
    public:
        explicit Use (OnnxRuntimeBinding& binding = getInstance());
        ~Use();

    private:
        OnnxRuntimeBinding& binding;

        JUCE_DECLARE_NON_COPYABLE (Use)
    };

    /** True when the API table was found. Any thread. */
    bool isAvailable() const noexcept { return api != nullptr; }

    /** The version text the library reports; empty when no library could be opened. */
    const juce::String& getVersionString() const noexcept { return versionString; }

    /** The runtime's API table, or null when unavailable. Only the binding's sources use it. */
    const OrtApi* getApi() const noexcept { return api; }

    /** A share of the binding's environment, created when none is alive: exactly once
        even when several threads ask at the same time. The binding keeps it until its
        last user ends (or the binding does); a session keeps its own share until it is
        released. Throws Ort::Exception when the runtime is unavailable or refuses; a
        later call then tries again. Any thread except the audio thread (it may block).
    */
    std::shared_ptr<OrtEnv> getEnvironment();

    /** True while an environment of this binding is alive, kept by the binding or by a session. */
    bool hasEnvironment() const;

    /** How many environments this binding has created (one at most alive at a time). */
    int getNumEnvironmentsCreated() const noexcept { return environmentsCreated.load(); }

private:
    const OrtApi* api = nullptr;
    juce::String versionString;

    mutable std::mutex environmentLock;
    std::shared_ptr<OrtEnv> environment;     // the binding's own share
    std::weak_ptr<OrtEnv> aliveEnvironment;  // reused while sessions keep it
    int users = 0;
    std::atomic<int> environmentsCreated { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnnxRuntimeBinding)
};

/** The folder of the module holding this code (the plug-in binary, or the program
    that links the analysis engine); "." when it cannot be found. Any thread.
*/
juce::File getPluginFolder();

/** The embedded model an algorithm name selects: "grand piano" and "guitar dist" by
    exact, case-sensitive match of the whole name, "general" for every other name.
*/
juce::String getEmbeddedModelName (const juce::String& algorithmName);

/** The bytes of the model of this name (resource "<name>.onnx"); empty when this build
    embeds no such model. Any thread.
*/
std::span<const char> getEmbeddedModel (const juce::String& modelName);

/** Loads the embedded model that the algorithm name selects into the runner. A model
    missing from this build fails like any other load ("ERROR Loading model: " line,
    false). Called on an analysis worker thread.
*/
bool loadEmbeddedModel (const juce::String& algorithmName, OnnxModelRunner& runner);
