/*
 * Runs the note model through the ONNX Runtime C API. The constructor makes the run options;
 * createSession builds session options through configureSessionOptions, which also clears the
 * terminate flag, and then a session from a model in memory. run pads short buffers, prepares the
 * result matrices and walks overlapping chunks through runChunk, which wraps the samples in a
 * tensor, runs the model and copies each output's frames into matrix columns. stop() sets
 * stopRequested before the runtime's terminate flag, so runChunk can tell a stopped run from a
 * failed one and stay silent.
 */
#include "analysis/runtime/OnnxModelRunner.h"

#include "analysis/runtime/OrtApi.h"
#include "plugin/logging/Logging.h"

#include <algorithm>
#include <optional>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
/** The frame count of a model output, when it has the shape [1, 88, frames] of floats. */
std::optional<int> getOutputFrames (const OrtApi& api, const OrtValue& output)
{
    using namespace OrtC;
    auto info = create<OrtTensorTypeAndShapeInfo, ReleaseTensorTypeAndShapeInfo, GetTensorTypeAndShape> (api, &output);

    std::int32_t elementType = 0;
    std::size_t rank = 0;
    check (api, call<GetTensorElementType> (api, info.get(), &elementType));
    check (api, call<GetDimensionsCount> (api, info.get(), &rank));

    if (elementType != elementTypeFloat || rank != 3)
        return std::nullopt;

    std::int64_t dimensions[3] {};
    check (api, call<GetDimensions> (api, info.get(), dimensions, rank));

    // Keeps 88 times frames within int: INT_MAX / 88 is 24,403,223 frames.
    constexpr auto maxFrames = std::numeric_limits<int>::max() / OnnxModelRunner::numPitches;

    if (dimensions[0] != 1 || dimensions[1] != OnnxModelRunner::numPitches || dimensions[2] < 0 || dimensions[2] > maxFrames)
        return std::nullopt;

    // Rank was checked to be 3 before GetDimensions, so the three-element array holds every
    // dimension.
    return static_cast<int> (dimensions[2]);
}

const OrtApi& requireApi (const OnnxRuntimeBinding& runtime)
{
    if (const auto* api = runtime.getApi())
        return *api;

    // Callers' catch blocks turn this into a false result or a log line.
    throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);
}
} // namespace

void OnnxModelRunner::RunOptionsReleaser::operator() (OrtRunOptions* options) const noexcept
{
    OrtC::call<OrtC::ReleaseRunOptions> (*api, options);
}

void OnnxModelRunner::SessionReleaser::operator() (OrtSession* released) noexcept
{
    OrtC::call<OrtC::ReleaseSession> (*api, released);
    // The environment share is released after the session, so the environment outlives every
    // session made on it.
    environment.reset();
}

OnnxModelRunner::OnnxModelRunner (OnnxRuntimeBinding& runtimeToUse)
    : runtime (runtimeToUse)
{
    if (const auto* api = runtime.getApi())
    {
        OrtRunOptions* options = nullptr;
        const auto status = OrtC::call<OrtC::CreateRunOptions> (*api, &options);
        // Owned before the status is checked, so a created handle is still released when check
        // throws from the constructor.
        runOptions = { options, RunOptionsReleaser { api } };
        OrtC::check (*api, status);

        // A run ended by stop() is no error, yet the runtime logs it as one on standard
        // error; the runner reports real failures itself, from the returned status.
        OrtC::check (*api, OrtC::call<OrtC::RunOptionsSetRunLogSeverityLevel> (*api, runOptions.get(), OrtC::loggingLevelFatal));
    }
}

OnnxModelRunner::~OnnxModelRunner()
{
    session.reset();
    runOptions.reset();
}

void OnnxModelRunner::stop()
{
    // Before the runtime's flag: the run that the flag ends must be seen as stopped, not failed.
    stopRequested = true;

    const auto* api = runtime.getApi();

    // When the runtime or its run options were unavailable, only the flag is set.
    if (api == nullptr || runOptions == nullptr)
        return;

    try
    {
        OrtC::check (*api, OrtC::call<OrtC::RunOptionsSetTerminate> (*api, runOptions.get()));
    }
    catch (const std::exception& e)
    {
        // Logged rather than thrown, since stop() may be called from any thread while a run goes
        // on.
        std::cerr << "ERROR Stopping the model run: " << e.what() << std::endl;
    }
}

void OnnxModelRunner::configureSessionOptions (OrtSessionOptions& options)
{
    const auto& api = requireApi (runtime);
    // Clearing the terminate flag here undoes any stop() made before the session exists.
    OrtC::check (api, OrtC::call<OrtC::RunOptionsUnsetTerminate> (api, runOptions.get()));
    OrtC::check (api, OrtC::call<OrtC::AddSessionConfigEntry> (api, &options, "session.use_device_allocator_for_initializers", "1"));
    OrtC::check (api, OrtC::call<OrtC::AddRunConfigEntry> (api, runOptions.get(), "memory.enable_memory_arena_shrinkage", "cpu:0"));
}

bool OnnxModelRunner::createSession (const void* modelData, std::size_t modelSize)
{
    try
    {
        const auto& api = requireApi (runtime);

        // No run options means the runtime was missing when the runner was made.
        if (runOptions == nullptr)
            throw Ort::Exception ("ONNX Runtime is not available", OrtC::errorCodeFail);

        using namespace OrtC;
        auto options = create<OrtSessionOptions, ReleaseSessionOptions, CreateSessionOptions> (api);
        configureSessionOptions (*options);
        check (api, call<SetSessionGraphOptimizationLevel> (api, options.get(), graphOptimizationExtended));

        auto environment = runtime.getEnvironment();
        auto created = create<OrtSession, ReleaseSession, CreateSessionFromArray> (api, environment.get(),
                                                                                  modelData, modelSize, options.get());
        // Assigned only after every step succeeded, so a throw leaves the held session in place.
        session = std::shared_ptr<OrtSession> (created.release(), SessionReleaser { &api, std::move (environment) });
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

bool OnnxModelRunner::run (const float* samples, int numSamples, AAudioToPitch::OutputResults& results)
{
    if (session == nullptr)
        return false;

    try
    {
        std::vector<float> padded;

        if (numSamples < minimumBlock)
        {
            padded.resize (minimumBlock, 0.0f);
            // A negative count copies nothing; with 1,000 samples the first 1,000 floats are
            // copied and the rest of the 2,048 stay zero.
            std::copy_n (samples, std::max (0, numSamples), padded.data());
            samples = padded.data();
            numSamples = minimumBlock;
        }

        prepareResultBlocks (numSamples, results);

        int start = 0;
        int previousEnd = 0;

        do
        {
            const auto length = std::min (numSamples - start, chunkLength);

            // Every later chunk starts 115,200 samples (300 frames) before the previous chunk's
            // end: with 13,250,000 samples the third chunk would start at 13,209,600 with only
            // 40,400 samples, all already covered.
            if (start > 0 && length < overlap)
                break; // its samples all lie inside the previous chunk

            const auto end = runChunk (samples + start, length, results, start);

            // A failed chunk ends the run; columns written by earlier chunks stay in the results.
            if (end == 0)
                return false;

            // A chunk that reaches no column past the previous one adds nothing, so the loop
            // stops.
            if (end == previousEnd)
                break;

            // A buffer shorter than one chunk steps a whole chunkLength, which ends the loop after
            // one run. With 10,000,000 samples the second chunk starts at 6,604,800 and writes
            // from column 17,200 + 150 = 17,350, midway through the overlap of columns 17,200 to
            // 17,500.
            start += numSamples < chunkLength ? chunkLength : chunkStep;
            previousEnd = end;
        }
        while (start < numSamples);

        return true;
    }
    catch (const std::exception& e)
    {
        std::cerr << "ERROR: " << e.what() << std::endl;
    }

    return false;
}

int OnnxModelRunner::runChunk (const float* chunk, int chunkSamples, AAudioToPitch::OutputResults& results, int chunkStart)
{
    using namespace OrtC;
    const auto& api = requireApi (runtime);

    auto memoryInfo = create<OrtMemoryInfo, ReleaseMemoryInfo, CreateCpuMemoryInfo> (api, deviceAllocator, memTypeCpu);

    // The input tensor wraps the caller's samples: the runtime only reads inputs.
    const std::int64_t inputShape[] { chunkSamples };
    auto input = create<OrtValue, ReleaseValue, CreateTensorWithDataAsOrtValue> (
        api, memoryInfo.get(), const_cast<float*> (chunk), static_cast<std::size_t> (chunkSamples) * sizeof (float),
        inputShape, std::size (inputShape), elementTypeFloat);

    // A local copy, because the tensor needs a non-const pointer; it lives until Run returns.
    float threshold = onsetThreshold;
    const std::int64_t thresholdShape[] { 1 };
    auto thresholdInput = create<OrtValue, ReleaseValue, CreateTensorWithDataAsOrtValue> (
        api, memoryInfo.get(), &threshold, sizeof (threshold), thresholdShape, std::size (thresholdShape), elementTypeFloat);

    const OrtValue* inputs[] { input.get(), thresholdInput.get() };
    OrtValue* produced[std::size (outputNames)] {};
    auto* status = call<Run> (api, session.get(), runOptions.get(), inputNames.data(), inputs, std::size (inputs),
                              outputNames.data(), std::size (produced), produced);

    // Outputs are owned before the status is looked at, so every return and throw below releases
    // them.
    std::array<Owned<OrtValue, ReleaseValue>, std::size (outputNames)> outputs;

    for (std::size_t i = 0; i < outputs.size(); ++i)
        outputs[i] = Owned<OrtValue, ReleaseValue> (produced[i], Releaser<ReleaseValue> { &api });

    // The runtime reports a terminated run as a failure; the one who stopped it knows why.
    if (status != nullptr && stopRequested)
    {
        call<ReleaseStatus> (api, status);
        runStopped = true;
        return 0;
    }

    try
    {
        check (api, status);
    }
    catch (const Ort::Exception& e)
    {
        logLine ("ERROR: " + juce::String::fromUTF8 (e.what()));
        return 0;
    }

    const auto writeColumn = chunkStart > 0 ? chunkStart / frameSize + seamSkip : 0;
    const auto skip = chunkStart > 0 ? seamSkip : 0;
    auto frames = 0;

    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        if (outputs[i] == nullptr)
            throw Ort::Exception ("Allocation failure", errorCodeFail);

        // at() needs the keys that prepareResultBlocks made; run always calls it first.
        auto& matrix = *results.activations.at (outputKeys[i]);
        const auto outputFrames = getOutputFrames (api, *outputs[i]);

        if (! outputFrames.has_value())
        {
            logLine ("ERROR: the model's output \"" + juce::String (outputKeys[i]) + "\" is not a [1, 88, frames] float tensor");
            return 0;
        }

        frames = *outputFrames;
        void* data = nullptr;
        check (api, call<GetTensorMutableData> (api, outputs[i].get(), &data));

        // Clamps to the matrix width: when writeColumn plus the new frames would pass matrix.cols,
        // only the columns that fit are copied, and none when writeColumn is already past the end.
        const auto columns = writeColumn + frames - skip < matrix.cols ? frames - skip : matrix.cols - writeColumn;

        // Each output row holds frames values one after another, so row r starts at r * frames,
        // and the first skip frames of a later chunk are passed over.
        if (columns > 0)
            for (int row = 0; row < numPitches; ++row)
                std::copy_n (static_cast<const float*> (data) + static_cast<std::size_t> (row) * static_cast<std::size_t> (frames) + skip,
                             columns, matrix.getRow (row) + writeColumn);
    }

    // Not clamped to the matrix, so run can see whether this chunk reached past the previous one.
    return writeColumn + frames - skip;
}

void OnnxModelRunner::prepareResultBlocks (int numSamples, AAudioToPitch::OutputResults& results) const
{
    // Rounds up: 2,048 samples give (2,048 + 383) / 384 = 6 columns.
    const auto columns = (numSamples + frameSize - 1) / frameSize;
    // Cleared first, so the map holds only the three output keys afterwards.
    results.activations.clear();

    for (const auto& key : outputKeys)
        results.activations[key] = std::make_shared<Block2d<float>> (numPitches, columns);
}
