#pragma once

#include "analysis/notes/NoteEventList.h"
#include "playback/midi/WordSpinLock.h"
#include "playback/synth/TbSynth.h"

#include <atomic>
#include <memory>
#include <utility>

/** Plays one note list through its own sampler synth, block by block on the audio thread,
    with the track's gain and equal-power pan.

    Made through std::make_shared and held by the player and the MIDI renderer; the player
    frees a track it no longer holds on the message thread, never on the audio thread.
    The message thread hands it note lists, seeks it and sets its mix; the audio thread
    collects each block's note-offs and note-ons and renders them. The audio thread holds
    the track lock (taken by try-lock) while it renders the track, so the message thread's
    few stores under that lock wait at most one track's block; the list is only tried.
    The block's MIDI buffers are sized on the message thread for every event the list can
    send in one block, so rendering never allocates.
*/
class MidiTrack
{
public:
    enum PlayState : int
    {
        stateNew = 0,
        statePlaying = 1,
        stateStopped = 2
    };

    MidiTrack();
    ~MidiTrack();

    /** Replaces the synth and prepares it with the last block size and rate (which holds
        the synthesiser's lock only to set its voices' rate). Message thread, while the
        track is not active.
    */
    void setSynth (std::unique_ptr<TbSynth> newSynth);
    TbSynth* getSynth() const noexcept { return synth.get(); }

    /** Silences the synth at once, without release tails, on every channel.
        Message thread, or the audio thread inside a re-seek. Takes the synthesiser's lock
        for each channel only to reset its 24 voices: short, bounded, no allocation or I/O.
    */
    void allNotesOff();

    /** Stops what sounds, hands over the list and seeks to the given time. Message thread. */
    void setNotes (std::shared_ptr<NoteEventList> list, double timeOffsetSeconds, double seconds);

    /** Hands over the list with its time offset; the next block recomputes the play indexes.
        The MIDI buffers are first sized for the new list. Message thread; spins on the
        track lock for a few stores (waiting at most for one block of this track).
    */
    void setNoteList (std::shared_ptr<NoteEventList> list, double timeOffsetSeconds);

    /** Moves the track to a song time in seconds. Message thread, or the audio thread
        after a host jump (the one bounded spin there, on the track lock).
    */
    void seekTo (double seconds);

    /** Sets the play state; stopping first silences the synth. Message thread. */
    void setPlayState (int state);
    int getPlayState() const noexcept { return playState.load (std::memory_order_relaxed); }

    /** Equal-power pan, -1 (left) to 1 (right). Message thread. */
    void setPan (float pan);
    float getPan() const noexcept { return panValue; }
    float getPanLeftGain() const noexcept { return panLeftGain.load (std::memory_order_relaxed); }
    float getPanRightGain() const noexcept { return panRightGain.load (std::memory_order_relaxed); }

    /** Prepares the synth and the block buffers. Not real-time safe; never while rendering. */
    void prepareToPlay (int samplesPerBlock, double rate);

    /** Grows the block's MIDI buffers, when needed, to hold every event the current list
        can send in one block (a note-off and a note-on per note). Message thread; called
        when a list is handed over and by the player when a list has grown.
    */
    void reserveMidiForList();

    /** The events the block's MIDI buffers hold without growing. Message thread. */
    size_t getMidiEventCapacity() const noexcept { return midiCapacityBytes / midiEventBytes; }

    /** Adds this block's output to the info's region. blockStart: the player's position of
        the block's first sample; a track that lags behind it by a few blocks (its blocks
        were skipped) catches up, sending what it missed at the block's start, and a track
        elsewhere is silenced and moved to it. Audio thread; real-time safe once prepared.
    */
    void renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio, int blockStart);

    /** The same, for a block starting at the track's own position. */
    void renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio);

    /** Adds the note-offs and note-ons of the next n samples to the buffer and advances
        the position. The buffer grows as needed: for inspection, not for the audio thread.
    */
    void getNextMidiEvents (juce::MidiBuffer& buffer, int numSamples, float ratio);

    /** (next note-on, next note-off) in the list's start and end orders. Any thread. */
    std::pair<int, int> getPlayIndexes() const noexcept { return { nextNoteOn.load(), nextNoteOff.load() }; }

    /** Song position of the next block's first sample. Any thread. */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    double getSynthSampleRate() const noexcept { return synthSampleRate; }
    const std::shared_ptr<NoteEventList>& getNoteList() const noexcept { return noteList; }

    /** The group's "MidiVol"; written by the MIDI renderer. */
    std::atomic<float> gain { 1.0f };

    /** Bytes one three-byte event takes in a juce::MidiBuffer. */
    static constexpr size_t midiEventBytes = sizeof (juce::int32) + sizeof (juce::uint16) + 3;

private:
    struct Window
    {
        int trackStart;          // the track's position when the block began
        int blockStart;          // the song sample of the block's offset 0
        juce::int64 end;         // events up to this song sample belong to the block
        int numSamples;
        float ratio;
    };

    void reserveMidiFor (size_t numNotes);
    void collectBlock (juce::MidiBuffer* buffer, int numSamples, float ratio, int blockStart, size_t byteLimit);
    void collectEvents (juce::MidiBuffer& buffer, const Window& window, size_t byteLimit);
    void renderPiece (const juce::MidiBuffer& events, const juce::AudioSourceChannelInfo& info, int pieceStart,
                      int pieceLength, bool isFirstPiece, bool isLastPiece, const float (&channelGains)[2]);
    void renderSynth (const juce::MidiBuffer& events, const juce::AudioSourceChannelInfo& info, int pieceStart,
                      int pieceLength, const float (&channelGains)[2]);

    WordSpinLock trackLock;
    std::shared_ptr<NoteEventList> noteList;
    std::atomic<int> playState { stateNew };
    double sampleRate = 0.0;
    double timeOffset = 0.0;
    std::atomic<bool> reseekPending { true };
    std::atomic<int> nextNoteOn { 0 };
    std::atomic<int> nextNoteOff { 0 };
    std::atomic<int> position { 0 };
    std::uint32_t lastStamp = 0;
    std::unique_ptr<TbSynth> synth;
    juce::AudioBuffer<float> scratch;
    std::atomic<float> panLeftGain { 0.70710677f };
    std::atomic<float> panRightGain { 0.70710677f };
    float panValue = 0.0f;
    int blockSize = 512;
    double synthSampleRate = 44100.0;

    // Guarded by the track lock; sized on the message thread for the list, so that a
    // block never grows them. A block that finds them full sends the rest in the next one.
    juce::MidiBuffer blockMidi;
    juce::MidiBuffer pieceMidi;
    size_t midiCapacityBytes = 0;

    // What a block renders with when the track lock is busy: the voices still sound on.
    const juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTrack)
};
