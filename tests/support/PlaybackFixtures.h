#pragma once

#include "playback/midi/MidiTrack.h"
#include "playback/midi/ZernoMultiMidiTrackPlayer.h"
#include "playback/synth/SynthFactory.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

namespace testplayback
{
struct NoteSpec
{
    float start;
    float end;
    int pitch;
    float velocity = 0.8f;
};

inline std::unique_ptr<NoteEvent> makeEvent (const NoteSpec& spec)
{
    auto e = std::make_unique<NoteEvent>();
    e->startTime = spec.start;
    e->endTime = spec.end;
    e->pitch = spec.pitch;
    e->velocity = spec.velocity;
    return e;
}

inline std::shared_ptr<NoteEventList> makeNoteList (std::initializer_list<NoteSpec> notes)
{
    auto list = std::make_shared<NoteEventList>();

    for (const auto& spec : notes)
        list->insert (makeEvent (spec));

    return list;
}

/** A new note every 40 ms, each held 0.6 s, walking over the piano's range: with the
    released voices that run on to their sample's end, all 24 voices of a track stay busy.
    Tracks with different numbers play different pitches.
*/
inline std::shared_ptr<NoteEventList> denseNoteList (int track, float seconds)
{
    auto list = std::make_shared<NoteEventList>();
    int n = 0;

    for (float t = 0.0f; t < seconds; t += 0.04f, ++n)
        list->insert (makeEvent ({ t, t + 0.6f, 21 + (n * 7 + track * 5) % 88, 0.4f + 0.05f * (float) (n % 12) }));

    return list;
}

/** The voices of a track's synth that are sounding. */
inline int busyVoices (const MidiTrack& track)
{
    int busy = 0;
    auto& synthesiser = track.getSynth()->getSynthesiser();

    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        busy += synthesiser.getVoice (i)->isVoiceActive() ? 1 : 0;

    return busy;
}

/** A synth factory on a format manager with the basic formats, as a global state holds. */
struct PianoFactory
{
    PianoFactory()
    {
        formatManager.registerBasicFormats();
        factory.setFormatManager (&formatManager);
    }

    std::unique_ptr<TbSynth> piano() { return factory.createSynth ("piano"); }

    juce::AudioFormatManager formatManager;
    SynthFactory factory;
};

/** One MIDI event a track sent, at its song sample. */
struct SentEvent
{
    juce::int64 sample;
    int status;
    int note;
    int velocity;

    bool operator== (const SentEvent&) const = default;
};

/** Pulls the track's events block by block, as renderNextBlock does. */
inline std::vector<SentEvent> pullEvents (MidiTrack& track, int blocks, int blockSize)
{
    std::vector<SentEvent> sent;
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        const juce::int64 blockStart = track.getPosition();
        midi.clear();
        track.getNextMidiEvents (midi, blockSize, 1.0f);

        for (const auto event : midi)
            sent.push_back ({ blockStart + event.samplePosition, event.data[0], event.data[1], event.data[2] });
    }

    return sent;
}
/** What the MIDI renderer does when the host's position jumps: every active track is
    silenced and seeked, then the player takes the new position.
    Returns false when the active list was busy (nothing re-seeked). Audio thread.
*/
inline bool jumpTo (ZernoMultiMidiTrackPlayer& player, double seconds)
{
    const auto reseeked = player.reseekActiveTracks (seconds);
    player.position = (int) (seconds * player.getSampleRate());
    return reseeked;
}

/** A track playing the list through a piano, added to the player and activated. */
inline std::shared_ptr<MidiTrack> addPianoTrack (ZernoMultiMidiTrackPlayer& player, PianoFactory& pianos,
                                                 const juce::String& key, std::shared_ptr<NoteEventList> list)
{
    auto track = std::make_shared<MidiTrack>();
    track->setSynth (pianos.piano());
    track->setNoteList (std::move (list), 0.0);
    player.addTrack (key, track);
    player.setTrackActive (key, true);
    return track;
}

/** Renders the player block by block into a fresh buffer; after each block, calls
    afterBlock (which may move the play position, as a looping host does).
*/
template <typename AfterBlock>
juce::AudioBuffer<float> renderPlayer (ZernoMultiMidiTrackPlayer& player, int length, int blockSize, AfterBlock&& afterBlock)
{
    juce::AudioBuffer<float> out (2, length);
    out.clear();

    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, std::min (blockSize, length - start));
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
        afterBlock();
    }

    return out;
}

inline juce::AudioBuffer<float> renderPlayer (ZernoMultiMidiTrackPlayer& player, int length, int blockSize)
{
    return renderPlayer (player, length, blockSize, [] {});
}

/** Plays the player's blocks on a thread of its own, as a host's audio thread would, until
    stopped; after each block it calls afterBlock with the block's number (on that thread). */
class PlayerAudioThread
{
public:
    PlayerAudioThread (ZernoMultiMidiTrackPlayer& player, int blockSize, std::function<void (int block)> afterBlock)
        : thread ([this, &player, blockSize, afterBlock = std::move (afterBlock)]
                  {
                      juce::AudioBuffer<float> buffer (2, blockSize);

                      for (int block = 0; running.load(); ++block)
                      {
                          buffer.clear();
                          player.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
                          afterBlock (block);
                          ++renderedBlocks;
                      }
                  })
    {
    }

    ~PlayerAudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int getRenderedBlocks() const noexcept { return renderedBlocks.load(); }

private:
    std::atomic<bool> running { true };
    std::atomic<int> renderedBlocks { 0 };
    std::thread thread;
};
} // namespace testplayback
