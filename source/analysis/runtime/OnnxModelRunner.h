#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "analysis/runtime/OnnxRuntimeBinding.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

struct OrtRunOptions;
struct OrtSession;
struct OrtSessionOptions;

/** Holds one note-model session with its run options and tensor names, and runs the
    model over a buffer of mono 16 kHz samples in overlapping chunks.

    A runner is used by one analysis worker thread at a time, except stop(), which any
    thread may call meanwhile; none of its methods is real-time safe.
*/
class OnnxModelRunner
{
public:
    static constexpr int frameSize = 384;                 // samples per model frame (24 ms)
    static constexpr int numPitches = 88;                 // rows of every output, MIDI 21 up
    static constexpr int minimumBlock = 2048;             // shorter buffers are zero-padded
    static constexpr int chunkLength = 6'720'000;         // 420 s: the most one model run sees
    static constexpr int chunkStep = 6'604'800;           // 412.8 s between chunk starts
    static constexpr int overlap = chunkLength - chunkStep; // a later chunk shorter than this is not run
    static constexpr int seamSkip = 150;                  // leading frames of a later chunk dropped
    static constexpr float onsetThreshold = 0.1f;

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

    /** Runs the model over numSamples samples (only read, never copied except to pad a
        buffer shorter than minimumBlock) and replaces the results' activations with the
        "onset", "velocity" and "note" matrices: 88 rows, one column per frame.
        Returns true when every chunk run succeeded. Without a session it returns false
        and leaves the results untouched; any failure is logged and returns false, with
        the columns of chunks already run kept. A run that stop() ended returns false
        and logs nothing.
    */
    bool run (const float* samples, int numSamples, AAudioToPitch::OutputResults& results);

    /** Any thread, while run() may be running on another: ends the run in progress within
        one step of the model, through the runtime's terminate flag; later runs end at
        their first step. Making a session clears the runtime's flag, so whoever stops a
        runner before its model is loaded must not run it afterwards.
    */
    void stop();

    /** True once a run ended early because of stop(); read it after the run returned. */
    bool wasRunStopped() const noexcept { return runStopped; }

    /** Runs the model on one chunk that starts at sample chunkStart of the whole buffer
        and copies its frames into the result matrices. A later chunk writes from column
        chunkStart / frameSize + seamSkip on, from its own frame seamSkip, so the seam lies
        in the middle of the overlap. Returns the column after the last one the chunk
        reaches (not limited to the matrix), or 0 when the model run failed or gave
        outputs of an unexpected shape (the reason is logged).
        Other runtime failures throw Ort::Exception.
    */
    int runChunk (const float* chunk, int chunkSamples, AAudioToPitch::OutputResults& results, int chunkStart);

    /** Replaces the results' activations with zero-filled 88 x F matrices, one per output,
        F = (numSamples + 383) / 384.
    */
    void prepareResultBlocks (int numSamples, AAudioToPitch::OutputResults& results) const;

private:
    struct RunOptionsReleaser
    {
        const OrtApi* api;
        void operator() (OrtRunOptions* options) const noexcept;
    };

    /** Releases a session, then its share of the environment it was made on: the
        environment stays until the last session made on it is gone. */
    struct SessionReleaser
    {
        const OrtApi* api;
        std::shared_ptr<OrtEnv> environment;
        void operator() (OrtSession* released) noexcept;
    };

    OnnxRuntimeBinding& runtime;
    // Made by the constructor and released by the destructor only, so stop() may reach it
    // from any thread.
    std::unique_ptr<OrtRunOptions, RunOptionsReleaser> runOptions;
    std::shared_ptr<OrtSession> session;
    std::atomic<bool> stopRequested { false };
    bool runStopped = false;

    static constexpr std::array<const char*, 2> inputNames { "input", "onset_thresh" };
    static constexpr std::array<const char*, 3> outputNames { "onset", "velocity", "note" };
    const std::array<std::string, 3> outputKeys { outputNames[0], outputNames[1], outputNames[2] };

    /** The options every session gets; touches this runner's run options too. */
    void configureSessionOptions (OrtSessionOptions& options);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnnxModelRunner)
};
