#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "playback/midi/ZernoMultiMidiTrackPlayer.h"
#include "playback/renderers/BalanceStage.h"

#include <atomic>
#include <functional>
#include <memory>

/** The part of a playback renderer that makes one track's sound: it scales (or clears)
    the track's audio already in the block by the track's audio settings and adds the
    track's notes, one MidiTrack per layer, played through the piano.

    As a PitchModel listener it keeps the player's tracks in step with the layers of the
    groups its filter accepts, hands them their note lists and mirrors the group's mix.
    Everything runs on the message thread except renderNextBlock (audio thread).
*/
class ZernoMidiRenderer final : public PitchModel::Listener
{
public:
    /** Decides which pitch groups concern this renderer; never empty. */
    using GroupFilter = std::function<bool (const juce::String& group)>;

    /** Registers with the model, which must outlive the renderer. Message thread. */
    ZernoMidiRenderer (PitchModel& model, SynthFactory* synthFactory, GroupFilter filter);
    ~ZernoMidiRenderer() override;

    /** Applies the track's audio settings to the block and adds the notes of every track.
        seconds: the host play position of the block's first sample. keepAudio: whether the
        block holds this track's audio. Audio thread; real-time safe.
    */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, double seconds, bool keepAudio);

    /** Copies the group's six mix properties into the renderer and its tracks. Message thread. */
    void syncGroupSettings (const juce::String& group);

    /** Creates, fills and activates the track of a track key ("group|layer") unless it exists.
        Message thread.
    */
    void addTrack (const juce::String& trackKey);

    /** Hands the layer's current note list and time offset to its existing track.
        Message thread.
    */
    void refreshTrackNotes (const juce::String& group, const juce::String& layer);

    /** The owner prepares and releases the player; message thread. */
    ZernoMultiMidiTrackPlayer& getPlayer() noexcept { return *player; }

    bool isPlayingMidi() const noexcept { return playMidi.load (std::memory_order_relaxed); }
    bool isPlayingAudio() const noexcept { return playAudio.load (std::memory_order_relaxed); }
    float getAudioGain() const noexcept { return audioGain.load (std::memory_order_relaxed); }
    const BalanceStage& getBalance() const noexcept { return balance; }

    /** A host jump larger than this many samples re-seeks every active track. */
    static constexpr int resyncThreshold = 20;

private:
    // PitchModel::Listener
    void groupRemoved (const juce::String& group) override;
    void layerAdded (const juce::String& group, const juce::String& source, double, double) override;
    void layerRemoved (const juce::String& group, const juce::String& source) override;
    void layerNotesChanged (const juce::String& layerKey, bool, bool) override;
    void layerNotesFiltered (const juce::String& group, const juce::String& layerKey) override;
    void playAudioChanged (const juce::String& group, bool on) override;
    void playMidiChanged (const juce::String& group, bool on) override;
    void midiVolChanged (const juce::String& group, float gain) override;
    void midiPanChanged (const juce::String& group, float pan) override;
    void audioPlayVolChanged (const juce::String& group, float gain) override;
    void audioPlayPanChanged (const juce::String& group, float pan) override;

    void handOverNotes (const juce::String& trackKey, MidiTrack& track);
    void applyAudioSettings (juce::AudioBuffer<float>& buffer, bool keepAudio) noexcept;

    PitchModel& model;
    GroupFilter groupFilter;
    std::unique_ptr<ZernoMultiMidiTrackPlayer> player;
    std::atomic<bool> playMidi { false };
    std::atomic<bool> playAudio { false };
    std::atomic<float> audioGain { 1.0f };
    BalanceStage balance;

    // A host jump whose re-seek found the track list busy is retried in the next blocks.
    std::atomic<bool> resyncPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoMidiRenderer)
};
