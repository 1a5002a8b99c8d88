#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "model/TransportSnapshot.h"
#include "playback/capture/CaptureAudioProcessor.h"
#include "playback/capture/CapturePass.h"
#include "playback/capture/CaptureResult.h"
#include "playback/capture/TransportSnapshotFifo.h"
#include "playback/renderers/ZernoMidiRenderer.h"
#include "playback/synth/TbSynth.h"
#include "plugin/globalstate/LambdaTimer.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class PlayHeadState;
class SynthFactory;

/** The plug-in's audio path outside ARA hosts. It plays one track (a pitch group named by
    its group name): while the host plays, the block is the track's audio, which the
    embedded MIDI renderer scales and adds the notes to; while a capture runs, the block
    goes unchanged into the capture and every change of the host's tempo, time signature
    or bar is recorded as a transport snapshot, until the host leaves the capture's one
    continuous pass of the song; while the host is stopped the block passes unchanged. In
    every block the notes played on the on-screen keyboard are added.
*/
class ZernoNonAraPlaybackRenderer final : public PitchModel::Listener
{
public:
    /** How often the snapshots waiting during a capture are collected. */
    static constexpr int snapshotDrainMilliseconds = 10000;

    /** Registers with the model (which must outlive the renderer) after the embedded MIDI
        renderer. Message thread.
    */
    ZernoNonAraPlaybackRenderer (SynthFactory* synthFactory, PitchModel& model, juce::MidiKeyboardState& keyboardState);

    /** Ends a running capture, closing its file. Message thread. */
    ~ZernoNonAraPlaybackRenderer() override;

    /** The track this renderer plays. Assign it, then call getMidiRenderer().syncGroupSettings
        with it. Message thread.
    */
    void setGroupName (const juce::String& name) { groupName = name; }
    const juce::String& getGroupName() const noexcept { return groupName; }

    /** Message thread, before processing. */
    void prepareToPlay (double newSampleRate, int blockSize, int numChannels);

    /** The player's resources go; a running capture keeps running. Message thread. */
    void releaseResources();

    /** One host block. playHead may be null (no position: no snapshots). Audio thread;
        real-time safe.
    */
    void process (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, const PlayHeadState& playHeadState);

    /** Starts capturing the played blocks into a new WAV file; the transport snapshots of
        the last capture are dropped. A file that cannot be written leaves the capture
        flagged but recording nothing (its reason logged), and stopCapture then gives no
        clip. Does nothing while a capture records. Message thread.
    */
    void startCapture (const juce::File& file);

    /** Ends the capture. Gives the file, the host position of its first sample (0 when the
        host gave none of its blocks a time) and its length; an empty path and a start of -1
        when nothing was recorded. Logs what was left out at the start. Message thread.
    */
    CaptureResult stopCapture();

    /** Where the host left the running or last capture's pass of the song (a loop, a
        locate, a resume elsewhere), after which that capture took nothing more; nothing
        while the pass goes on. The first call that sees the jump logs it. Message thread
        (the drain timer, stopCapture and the editor view).
    */
    std::optional<CapturePass::Jump> reportHostJump();

    /** Moves the snapshots waiting from the audio thread into getTransportSnapshots().
        Message thread (the drain timer and stopCapture).
    */
    void drainTransportSnapshots();

    /** Records one host position taken at a captured block of numSamples samples;
        samplesBefore is the capture's sample count before the block. Audio thread;
        real-time safe.
    */
    void pushTransportSnapshot (const juce::AudioPlayHead::PositionInfo& position, juce::int64 samplesBefore,
                                int numSamples) noexcept;

    /** The snapshots of the current or last capture, in the order they were taken. Read
        after stopCapture for the song model. Message thread.
    */
    const std::vector<TransportSnapshot>& getTransportSnapshots() const noexcept { return transportSnapshots; }

    /** The host timeline the current or last capture saw, in the time of its snapshots:
        from its earliest block's start to its latest block's end, wherever the host paused
        and resumed it; empty when no block gave a position. Read after stopCapture for the
        song model, which replaces its earlier records there. Message thread.
    */
    juce::Range<double> getCaptureSpan() const noexcept;

    /** True between startCapture and stopCapture, also when the file could not be opened. */
    bool isCapturing() const noexcept { return capturing; }

    ZernoMidiRenderer& getMidiRenderer() noexcept { return midiRenderer; }
    CaptureAudioProcessor* getCapture() noexcept { return capture.get(); }

private:
    // PitchModel::Listener
    void groupUpdated (const juce::String& group, const juce::String&, juce::uint32, bool, bool, bool,
                       const juce::String&, const juce::String&, bool, bool, float, float, float, float) override;
    void layerAdded (const juce::String& group, const juce::String& source, double, double) override;
    void layerRemoved (const juce::String& group, const juce::String& source) override;

    void captureBlock (const juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead) noexcept;
    void addKeyboardSynth (juce::AudioBuffer<float>& buffer) noexcept;

    juce::String groupName;
    PitchModel& pitchModel;
    ZernoMidiRenderer midiRenderer;
    juce::MidiKeyboardState& keyboardState;
    std::unique_ptr<TbSynth> keyboardSynth;
    juce::AudioBuffer<float> keyboardScratch;
    std::unique_ptr<CaptureAudioProcessor> capture;
    std::atomic<double> captureStartTime { 0.0 };
    // The capture's span so far; written by the audio thread only.
    std::atomic<double> spanStart { 0.0 }, spanEnd { 0.0 };
    // Set by the audio thread while a block that may go into the capture runs, so
    // stopCapture can wait for that block's snapshot before the last drain.
    std::atomic<bool> inCaptureBlock { false };
    CapturePass capturePass;
    bool hostJumpLogged = false;
    double sampleRate = 44100.0;
    bool capturing = false;
    TransportSnapshotFifo snapshotFifo;
    std::vector<TransportSnapshot> transportSnapshots;
    LambdaTimer snapshotTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoNonAraPlaybackRenderer)
};
