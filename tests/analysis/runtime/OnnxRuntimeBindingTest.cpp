/*
 * Tests the binding to the ONNX Runtime shared library: that it is found beside the test
 * executable, that every API slot the code calls resolves inside that file, and that a failed
 * status turns into an Ort::Exception. It also checks that a missing library, or one without the
 * entry point, leaves loading and running disabled with one error line. Further tests cover how
 * algorithm names pick embedded models and how the runtime environment lives as long as any Use
 * object or open session needs it. Tests that count environments build a binding of their own, so
 * runners made on the shared instance by other tests do not change the count.
 */
#include "analysis/runtime/OnnxModelRunner.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"
#include "analysis/runtime/OrtApi.h"
#include "support/StderrLines.h"
#include "support/TestModels.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <vector>

using testing::HasSubstr;
using testing::StartsWith;
using testsupport::linesStartingWith;
using testsupport::stderrLinesOf;

namespace
{
// The runtime file that the binding loads, used both as the expected home of every slot and as the
// library for private bindings.
juce::File bundledRuntime()
{
    return getPluginFolder().getChildFile (OnnxRuntimeBinding::libraryFileName);
}

// Runs a fixed buffer of 4096 samples at 0.5 and reports only whether the run succeeded; the
// results are thrown away.
bool runOnce (OnnxModelRunner& runner)
{
    const std::vector<float> samples (4096, 0.5f);
    AAudioToPitch::OutputResults results;
    return runner.run (samples.data(), static_cast<int> (samples.size()), results);
}

/** Loads the ramp model into the runner and runs it once; false when either fails. */
bool loadAndRun (OnnxModelRunner& runner)
{
    const auto model = TestModels::ramp();
    return runner.createSession (model.getData(), model.getSize()) && runOnce (runner);
}

// On Linux each entry of /proc/self/task is one thread, so the entry count is the thread count.
int countThreadsOfThisProcess()
{
    std::error_code ignored;
    // The error is swallowed: if the folder cannot be read, the iterator is empty and the count is
    // 0.
    const std::filesystem::directory_iterator tasks ("/proc/self/task", ignored);
    return static_cast<int> (std::distance (begin (tasks), end (tasks)));
}

// Each type in Slots carries a static slot index, and OrtC::function reads that slot's function
// pointer from the API table; the fold expression checks every listed slot in turn.
template <typename... Slots>
void expectSlotsInsideRuntime (const OrtApi& api, const juce::File& runtimeFile)
{
    const auto expectInside = [&] (std::size_t slot, const void* entry)
    {
        Dl_info info {};
        ASSERT_NE (entry, nullptr) << "slot " << slot;
        // dladdr returns zero when the address lies in no loaded object; otherwise dli_fname names
        // the file that holds it, and only the file name is compared, not the path.
        ASSERT_NE (::dladdr (entry, &info), 0) << "slot " << slot;
        EXPECT_EQ (juce::File (info.dli_fname).getFileName(), runtimeFile.getFileName()) << "slot " << slot;
    };

    (expectInside (Slots::slot, reinterpret_cast<const void*> (OrtC::function<Slots> (api))), ...);
}
} // namespace

TEST (OnnxRuntimeBinding, FindsTheRuntimeBesideTheModule)
{
    EXPECT_TRUE (bundledRuntime().existsAsFile()) << bundledRuntime().getFullPathName();
    // The plug-in folder is taken to be the directory of the running test executable.
    EXPECT_EQ (getPluginFolder(), juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());

    EXPECT_TRUE (OnnxRuntimeBinding::getInstance().isAvailable());
}

TEST (OnnxRuntimeBinding, EverySlotUsedLiesInTheBundledRuntime)
{
    const auto* api = OnnxRuntimeBinding::getInstance().getApi();
    ASSERT_NE (api, nullptr);

    namespace C = OrtC;
    // The list names every slot the binding calls, so a slot missing from the table or served by
    // another library fails here and not later during a run.
    expectSlotsInsideRuntime<C::CreateStatus, C::GetErrorCode, C::GetErrorMessage, C::CreateEnv, C::CreateSessionFromArray,
                             C::Run, C::CreateSessionOptions, C::SetSessionGraphOptimizationLevel, C::CreateRunOptions,
                             C::RunOptionsSetTerminate, C::RunOptionsUnsetTerminate, C::CreateTensorWithDataAsOrtValue,
                             C::GetTensorMutableData, C::GetTensorElementType, C::GetDimensionsCount, C::GetDimensions,
                             C::GetTensorTypeAndShape, C::CreateCpuMemoryInfo, C::ReleaseEnv, C::ReleaseStatus, C::ReleaseMemoryInfo,
                             C::ReleaseSession, C::ReleaseValue, C::ReleaseRunOptions, C::ReleaseTensorTypeAndShapeInfo,
                             C::ReleaseSessionOptions, C::AddSessionConfigEntry, C::SetLanguageProjection,
                             C::AddRunConfigEntry> (*api, bundledRuntime());
}

TEST (OnnxRuntimeBinding, FailedStatusBecomesExceptionWithMessageAndCode)
{
    const auto& api = *OnnxRuntimeBinding::getInstance().getApi();
    // A status with code 2 and a message, so both can be read back from the exception.
    auto* status = OrtC::call<OrtC::CreateStatus> (api, 2, "made by the test");

    try
    {
        OrtC::check (api, status);
        FAIL() << "no exception";
    }
    catch (const Ort::Exception& e)
    {
        // The status is gone by now: the exception must hold its own copy.
        EXPECT_STREQ (e.what(), "made by the test");
        EXPECT_EQ (e.getErrorCode(), 2);
    }

    // A null status means success and must not throw.
    EXPECT_NO_THROW (OrtC::check (api, nullptr));
}

TEST (OnnxRuntimeBinding, MissingRuntimeDisablesLoadingWithOneErrorLine)
{
    const auto model = TestModels::ramp();
    ASSERT_GT (model.getSize(), 0u);

    struct Case
    {
        const char* what;
        juce::File library;
        const char* reason;
    };

    // The address of std::terminate lies in the C++ standard library, which loads fine but has no
    // OrtGetApiBase, so the second case reaches the missing-entry-point path and not the
    // missing-file one.
    Dl_info standardLibrary {};
    ASSERT_NE (::dladdr (reinterpret_cast<const void*> (&std::terminate), &standardLibrary), 0);

    const Case cases[] = {
        { "no such file", juce::File ("/nonexistent/zerno/libonnxruntime_vorl.so"), "cannot load ONNX Runtime" },
        { "a library without the entry point", juce::File (standardLibrary.dli_fname), "has no OrtGetApiBase" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::unique_ptr<OnnxRuntimeBinding> binding;
        // The binding is built inside the capture, so the error line it writes at construction is
        // counted.
        const auto bindLines = stderrLinesOf ([&] { binding = std::make_unique<OnnxRuntimeBinding> (c.library); });

        EXPECT_FALSE (binding->isAvailable());
        EXPECT_EQ (linesStartingWith (bindLines, "ERROR").size(), 1) << bindLines.joinIntoString ("\n");
        EXPECT_THAT (bindLines.joinIntoString ("\n").toStdString(), HasSubstr (c.reason));
        EXPECT_THROW (binding->getEnvironment(), Ort::Exception);

        OnnxModelRunner runner (*binding);
        bool loaded = true;
        const auto loadLines = stderrLinesOf ([&] { loaded = runner.createSession (model.getData(), model.getSize()); });

        EXPECT_FALSE (loaded);
        // With no runtime the runner writes its own single line and never reaches the runtime.
        EXPECT_EQ (loadLines, juce::StringArray ("ERROR Loading model: ONNX Runtime is not available"));
        EXPECT_EQ (runner.getSession(), nullptr);

        const std::vector<float> samples (4096, 0.5f);
        AAudioToPitch::OutputResults results;
        EXPECT_FALSE (runner.run (samples.data(), static_cast<int> (samples.size()), results));
        // A failed run on an unavailable binding adds no matrices to the results.
        EXPECT_TRUE (results.activations.empty());
    }
}

TEST (OnnxRuntimeBinding, AlgorithmNameSelectsModel)
{
    // Only an exact match selects a named model: a change of case, a trailing space or an ".onnx"
    // suffix all fall back to "general", as the empty string does.
    const std::pair<const char*, const char*> cases[] = {
        { "grand piano", "grand piano" },
        { "guitar dist", "guitar dist" },
        { "general", "general" },
        { "", "general" },
        { "Grand Piano", "general" },
        { "guitar dist ", "general" },
        { "grand piano.onnx", "general" },
        { "anything else", "general" },
    };

    for (const auto& [name, model] : cases)
        EXPECT_EQ (getEmbeddedModelName (name), model) << "\"" << name << "\"";
}

TEST (OnnxRuntimeBinding, EmbeddedModelsMatchTheModelFolderAndLoad)
{
    const auto modelFolder = testsupport::sourceDirectory().getChildFile ("resources/models");

    for (const auto* name : { "general", "guitar dist", "grand piano" })
    {
        SCOPED_TRACE (name);
        const auto file = modelFolder.getChildFile (juce::String (name) + ".onnx");
        const auto embedded = getEmbeddedModel (name);
        // A model is embedded exactly when its file exists in resources/models, and then the
        // embedded bytes match the file's size.
        ASSERT_EQ (embedded.empty(), ! file.existsAsFile());

        OnnxModelRunner runner;
        bool loaded = false;
        const auto lines = stderrLinesOf ([&] { loaded = loadEmbeddedModel (name, runner); });

        if (! embedded.empty())
        {
            EXPECT_EQ (static_cast<juce::int64> (embedded.size()), file.getSize());
            EXPECT_TRUE (loaded) << lines.joinIntoString ("\n");
            EXPECT_NE (runner.getSession(), nullptr);
        }
        else
        {
            EXPECT_FALSE (loaded);
            // When a model is not embedded, loading writes this one line and nothing from the
            // runtime.
            EXPECT_EQ (lines, juce::StringArray (juce::String ("ERROR Loading model: no \"") + name
                                                 + "\" model is embedded in this build"));
        }
    }
}

// One environment is made on first need and kept while any Use or any session still holds it; it
// is released only when both are gone, and the next load then makes a new one.
TEST (OnnxRuntimeBinding, EnvironmentLastsWhileUsedAndEndsWithItsLastSession)
{
    OnnxRuntimeBinding binding (bundledRuntime());
    auto first = std::make_unique<OnnxRuntimeBinding::Use> (binding);
    auto runner = std::make_unique<OnnxModelRunner> (binding);

    {
        OnnxRuntimeBinding::Use second (binding);
        OnnxModelRunner other (binding);
        ASSERT_TRUE (loadAndRun (other));
    }

    // A user is left: later loads find the environment made for the first.
    EXPECT_TRUE (binding.hasEnvironment());
    ASSERT_TRUE (loadAndRun (*runner));
    EXPECT_EQ (binding.getNumEnvironmentsCreated(), 1);

    // The last user goes while a session is open: the session keeps its environment.
    first.reset();
    EXPECT_TRUE (binding.hasEnvironment());
    EXPECT_TRUE (runOnce (*runner));

    runner.reset();
    // The runner held the last session and no Use is left, so the environment is gone.
    EXPECT_FALSE (binding.hasEnvironment());

    OnnxRuntimeBinding::Use later (binding);
    OnnxModelRunner next (binding);
    ASSERT_TRUE (loadAndRun (next));
    // The count of 2 shows a new environment was made, not the old one revived.
    EXPECT_EQ (binding.getNumEnvironmentsCreated(), 2);
}

// A document ends while its analysis still holds a session, and another opens and loads
// a model: it finds the environment that session keeps, and the runtime has one in all.
TEST (OnnxRuntimeBinding, ADocumentOpenedWhileAnEndedOnesSessionLivesSharesItsEnvironment)
{
    OnnxRuntimeBinding binding (bundledRuntime());
    auto ended = std::make_unique<OnnxRuntimeBinding::Use> (binding);
    OnnxModelRunner held (binding);
    ASSERT_TRUE (loadAndRun (held));
    // The Use goes while held's session is still open, as when a document ends before its
    // analysis.
    ended.reset();

    OnnxRuntimeBinding::Use opened (binding);
    OnnxModelRunner next (binding);
    ASSERT_TRUE (loadAndRun (next));
    // A count of 1 shows that the new load reused the environment that held's session keeps alive.
    EXPECT_EQ (binding.getNumEnvironmentsCreated(), 1);
    EXPECT_TRUE (runOnce (held));
}

// In a process of its own: the runtime's threads belong to the whole process, and an
// earlier test may have started them. A thread left running would still be at work
// while the exit handlers destroy static objects.
TEST (OnnxRuntimeBindingDeathTest, NoRuntimeThreadOutlivesTheLastUser)
{
    // The threadsafe style starts the child by running the test binary again for this test only,
    // so the thread count begins in a fresh process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The child exits with 0 only when the thread count is back to where it started, 1 when
    // threads remain and 2 when loading or running failed; std::_Exit skips exit handlers, so no
    // static destructor runs in the child.
    EXPECT_EXIT (
        {
            const auto before = countThreadsOfThisProcess();

            {
                OnnxRuntimeBinding::Use use;
                OnnxModelRunner runner;

                if (! loadAndRun (runner))
                    std::_Exit (2);
            }

            const auto after = countThreadsOfThisProcess();
            std::cerr << "threads before " << before << ", after " << after << std::endl;
            std::_Exit (after == before ? 0 : 1);
        },
        testing::ExitedWithCode (0), "");
}
