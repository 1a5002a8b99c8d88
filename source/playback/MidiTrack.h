#pragma once

#include "analysis/notes/NoteEventList.h"
#include "playback/TbSynth.h"
#include "playback/WordSpinLock.h"

#include <atomic>
#include <memory>

/** Plays one note list through its own sampler synth, block by block on the audio thread,
    with the track's gain and equal-power pan.

    Made through std::make_shared and held by the player, its active list, a block in
    progress and the MIDI renderer. The message thread hands it note lists, seeks it and
    sets its mix; the audio thread collects each block's note-offs and note-ons and renders
    them. The audio thread only try-locks the list and the track, except inside a re-seek
    after a host jump, which spins briefly on the track lock.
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

    /** Replaces the synth and prepares it with the last block size and rate.
        Message thread, while the track is not active.
    */
    void setSynth (std::unique_ptr<TbSynth> newSynth);
    TbSynth* getSynth() const noexcept { return synth.get(); }

    /** Silences the synth at once, without release tails, on every channel.
        Message thread, or the audio thread inside a re-seek (takes the synthesiser's lock).
    */
    void allNotesOff();

    /** Stops what sounds, hands over the list and seeks to the given time. Message thread. */
    void setNotes (std::shared_ptr<NoteEventList> list, double timeOffsetSeconds, double seconds);

    /** Hands over the list with its time offset; the next block recomputes the play indexes.
        Message thread; spins on the track lock for a few stores.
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

    /** Adds this block's output to the info's region. Audio thread; real-time safe once prepared. */
    void renderNextBlock (const juce::AudioSourceChannelInfo& info, float playerGain, double ratio);

    /** Adds the note-offs and note-ons of the next n samples to the buffer and advances
        the position. Audio thread; real-time safe.
    */
    void getNextMidiEvents (juce::MidiBuffer& buffer, int numSamples, float ratio);

    /** Song position of the next block's first sample. Any thread. */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    double getSynthSampleRate() const noexcept { return synthSampleRate; }
    const std::shared_ptr<NoteEventList>& getNoteList() const noexcept { return noteList; }

    /** The group's "MidiVol"; written by the MIDI renderer. */
    std::atomic<float> gain { 1.0f };

private:
    void collectEvents (juce::MidiBuffer& buffer, int start, juce::int64 windowEnd, int numSamples, float ratio);
    void renderPiece (const juce::AudioSourceChannelInfo& info, int pieceStart, int pieceLength,
                      bool isFirstPiece, bool isLastPiece, const float (&channelGains)[2]);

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

    // Reserved in prepareToPlay, so steady playback does not allocate.
    juce::MidiBuffer blockMidi;
    juce::MidiBuffer pieceMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTrack)
};
