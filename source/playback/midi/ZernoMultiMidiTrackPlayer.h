#pragma once

#include "playback/midi/ListLockoutReporter.h"
#include "playback/midi/MidiTrack.h"
#include "playback/midi/WordSpinLock.h"
#include "playback/synth/SynthFactory.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <map>

/** The MIDI tracks of one playback renderer under text keys ("group|layer"), the list of
    active tracks it renders each block, and the block's play position.

    Message thread: adding, removing, activating and renaming tracks. Audio thread:
    getNextAudioBlock, which only try-locks the active list and skips the block's tracks
    when it is busy; they catch up in the next block.

    The audio thread never allocates or frees: its copy of the active list is sized by
    the message thread, and a track the player lets go of (removed, replaced, renamed
    over) is kept in a release queue until every block that may still render it has
    ended; a timer on the message thread then frees it. The same timer sizes the tracks'
    MIDI buffers for lists that grew through edits.
*/
class ZernoMultiMidiTrackPlayer final : public juce::AudioSource,
                                        private juce::ValueTree::Listener,
                                        private juce::Timer
{
public:
    explicit ZernoMultiMidiTrackPlayer (SynthFactory* synthFactory);

    /** Frees every track; no block may be rendering. */
    ~ZernoMultiMidiTrackPlayer() override;

    /** Prepares every track, active or not. Not real-time safe; never while rendering. */
    void prepareToPlay (int samplesPerBlockExpected, double rate) override;
    void releaseResources() override;

    /** Adds every active track's output to the info's region and advances the position.
        Audio thread; real-time safe once prepared. Renders nothing before preparation.
    */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Stores the track under the key (replacing any), prepares it when the player is
        prepared, and leaves it inactive. Message thread.
    */
    void addTrack (const juce::String& key, std::shared_ptr<MidiTrack> track);

    /** Activates (seeked to the player's position) or deactivates (silenced at once) a track.
        Message thread.
    */
    void setTrackActive (const juce::String& key, bool shouldBeActive);
    bool isTrackActive (const juce::String& key) const;
    std::shared_ptr<MidiTrack> getTrack (const juce::String& key) const;
    void removeTrack (const juce::String& key);

    /** Removes every track whose key starts with the group name followed by "|". */
    void removeGroupTracks (const juce::String& group);

    /** Moves a track to a new key; it keeps playing. */
    void renameTrack (const juce::String& oldKey, const juce::String& newKey);

    /** After a host jump: silences every active track at once and seeks it to the time.
        Returns false, re-seeking nothing, when the active list is busy.
        Audio thread; spins only on each track's own lock, held elsewhere for a few stores.
    */
    bool reseekActiveTracks (double seconds);

    /** Empties the active list, then the map. Message thread. */
    void clear();

    /** Frees what the release queue holds once no block can still render it, and sizes
        the tracks' MIDI buffers for their lists. The timer calls it; message thread.
    */
    void releaseAndReserve();

    /** Tracks and other objects waiting in the release queue. Message thread. */
    size_t getNumWaitingForRelease() const noexcept { return releaseQueue.size(); }

    /** The tracks by key, active or not. Message thread. */
    const std::map<juce::String, std::shared_ptr<MidiTrack>>& getTracks() const noexcept { return tracks; }

    /** Guards the active list; the audio thread only tries it. */
    const WordSpinLock& getTracksLock() const noexcept { return tracksLock; }
    const std::vector<std::shared_ptr<MidiTrack>>& getActiveTracks() const noexcept { return activeTracks; }

    SynthFactory* getSynthFactory() const noexcept { return synthFactory; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** Song position of the next block's first sample, in samples. Any thread. */
    std::atomic<int> position { 0 };

private:
    using BlockTracks = std::vector<MidiTrack*>;

    struct Waiting
    {
        std::shared_ptr<void> object;
        std::uint64_t releasableAfter; // blocks that must have ended before it may go
    };

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    void timerCallback() override { releaseAndReserve(); }
    double positionSeconds() const noexcept;
    void reserveActive (size_t count);
    void release (std::shared_ptr<void> object);
    void eraseTrack (std::map<juce::String, std::shared_ptr<MidiTrack>>::iterator entry);

    SynthFactory* const synthFactory;
    juce::ValueTree state;
    double sampleRate = 0.0;
    int blockSize = 512;
    const double ratio = 1.0;
    const float gain = 1.0f;
    WordSpinLock tracksLock;
    std::map<juce::String, std::shared_ptr<MidiTrack>> tracks;
    std::vector<std::shared_ptr<MidiTrack>> activeTracks;

    // The audio thread's copy of the active list, taken under the lock and rendered after
    // it; never smaller than the active list. A larger one replaces it under the lock.
    std::unique_ptr<BlockTracks> blockTracks = std::make_unique<BlockTracks>();

    // Blocks begun and ended on the audio thread, and what waits for them to end.
    std::atomic<std::uint64_t> blocksBegun { 0 };
    std::atomic<std::uint64_t> blocksEnded { 0 };
    std::vector<Waiting> releaseQueue;

    juce::SharedResourcePointer<ListLockoutReporter> lockoutReporter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoMultiMidiTrackPlayer)
};
