#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

/** Records the audio passing through the plug-in into a 16-bit WAV file.

    The audio thread only copies each block into a lock-free ring and wakes the writer
    thread, which moves the samples into the WAV writer, so no file access happens on the
    audio thread. When the writer falls behind by more than the ring holds, the samples
    that do not fit are owed as silence: the writer writes that many zeros after the ring's
    contents, so the file always holds exactly getTotalSamples() frames and later audio
    stays at its place.
*/
class CaptureAudioProcessor
{
public:
    /** Opens the stream a capture writes its file through; null when it cannot be opened. */
    using StreamOpener = std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)>;

    static constexpr int ringSeconds = 10;
    static constexpr int writeChunkSamples = 8192;

    /** An idle capture writing to files on disk. Message thread. */
    static std::unique_ptr<CaptureAudioProcessor> create();

    /** An idle capture writing through the given opener (a slow or failing disk in tests).
        Message thread.
    */
    static std::unique_ptr<CaptureAudioProcessor> create (StreamOpener opener);

    /** Ends a running capture, closing its file. Message thread. */
    ~CaptureAudioProcessor();

    /** Keeps the rate and channel count for the next start, which sizes the ring for
        ringSeconds of audio: an instance that never captures holds no ring, and a capture
        that runs keeps its own, in use by both threads. Message thread.
    */
    void prepare (double newSampleRate, int numChannels);

    /** Opens a 16-bit WAV file at the prepared rate and channel count (replacing any file
        of that name) and starts recording. Does nothing while a capture runs. When the file
        cannot be opened, or nothing was prepared, the capture stays idle. Message thread.
    */
    void start (const juce::File& file);

    /** Appends the block's samples from startSample up to endSample to the capture while
        one runs, after a block held back before it. Real-time safe: no allocation, no file
        access and no lock apart from the writer's wake-up event. Audio thread.
    */
    void pushBlock (const juce::AudioBuffer<float>& block, int startSample = 0,
                    int endSample = std::numeric_limits<int>::max());

    /** As pushBlock, but the block's samples in `stored` wait in the ring, neither counted
        nor written, until keepHeldSamples keeps part of them, the next push or hold keeps
        them all, or keepHeldBlock or stop keeps those in keptIfLast (nothing followed them).
        Both ranges count the block's own samples. Samples the ring has no room for are
        pushed at once. Audio thread.
    */
    void holdBlock (const juce::AudioBuffer<float>& block, juce::Range<int> stored, juce::Range<int> keptIfLast);

    /** The held samples in `kept` (counted in the held block's own samples) join the
        capture; the rest are forgotten. Audio thread.
    */
    void keepHeldSamples (juce::Range<int> kept) noexcept;

    /** Which held samples keepHeldBlock and stop keep, from now on. Audio thread. */
    void keepHeldSamplesIfLast (juce::Range<int> kept) noexcept;

    /** The held samples that are kept where nothing follows them join the capture. Audio
        thread.
    */
    void keepHeldBlock() noexcept;

    /** Ends the capture: waits until everything pushed has been written and closes the
        file. Returns the file's full path, or an empty string when no capture ran.
        Message thread.
    */
    juce::String stop();

    /** Moves what waits in the ring, then any owed silence, into the file. Writer thread. */
    void writePendingAudio();

    /** True from a successful start to stop. Any thread. */
    bool isRunning() const noexcept { return running.load(); }

    /** The rate of the ring and of the file being written. Message thread. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Samples pushed since the capture started, including those owed as silence. Any thread. */
    juce::int64 getTotalSamples() const noexcept { return totalSamples.load(); }

    /** Samples since the capture started that the ring could not take and that the file
        holds as silence. Any thread.
    */
    juce::int64 getDroppedSamples() const noexcept { return droppedSamples.load(); }

    /** Frames the file holds: getTotalSamples() once stopped, fewer after a failed write.
        Message thread after stop.
    */
    juce::int64 getWrittenSamples() const noexcept { return writtenSamples.load(); }

    /** True when writing to the file failed during the last capture. Any thread. */
    bool hasWriteFailed() const noexcept { return writeFailed.load(); }

private:
    class CaptureWriterThread final : public juce::Thread
    {
    public:
        explicit CaptureWriterThread (CaptureAudioProcessor& ownerToUse);
        void run() override;

    private:
        CaptureAudioProcessor& owner;
    };

    explicit CaptureAudioProcessor (StreamOpener opener);

    void applyFormat (double newSampleRate, int numChannels);
    void openWriter (const juce::File& file);
    void waitForPushToFinish() const noexcept;
    void store (const juce::AudioBuffer<float>& block, int startSample, int endSample, bool holdBack,
                juce::Range<int> keptIfLast = {});
    void copyIntoRing (const juce::AudioBuffer<float>& block, int startSample, int numSamples) noexcept;
    void commitHeldSamples (juce::Range<int> kept) noexcept;
    void commitAllHeldSamples() noexcept;
    void moveHeldSamplesBack (int from, int numSamples) noexcept;
    void writeChunk (int numSamples);
    void readRingIntoScratch (int start, int numSamples, int scratchOffset);
    void writeOwedSilence (juce::int64 owed);
    void logClosedGap();

    std::atomic<bool> running { false };
    double sampleRate = 44100.0;
    std::atomic<juce::int64> totalSamples { 0 };
    juce::AudioBuffer<float> ring;
    std::unique_ptr<juce::AbstractFifo> ringIndex;
    juce::WaitableEvent wakeUp { false };
    juce::String path;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    CaptureWriterThread writerThread { *this };

    StreamOpener openStream;

    // The format of the last prepare, applied by the next start.
    double pendingSampleRate = 0.0;
    int pendingChannels = 0;
    bool formatPending = false;

    // Set by the audio thread for the whole of a push, so stop can wait for a push that
    // saw the capture running before the writer's last drain.
    std::atomic<bool> pushing { false };
    std::atomic<juce::int64> owedSilence { 0 };
    // Written into the ring after its committed end, from the held block's sample heldOffset
    // on; the audio thread's own while running.
    int heldSamples = 0;
    int heldOffset = 0;
    juce::Range<int> heldIfLast;
    std::atomic<juce::int64> droppedSamples { 0 };

    // Writer thread's own (the message thread reads them only once the thread has ended).
    juce::AudioBuffer<float> scratch;
    std::atomic<juce::int64> writtenSamples { 0 };
    std::atomic<bool> writeFailed { false };
    juce::int64 filePosition = 0;
    juce::int64 gapStart = 0;
    juce::int64 gapLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureAudioProcessor)
};
