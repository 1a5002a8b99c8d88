#pragma once

#include "playback/MidiTrack.h"
#include "playback/ZernoMultiMidiTrackPlayer.h"
#include "playback/SynthFactory.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <initializer_list>
#include <memory>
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
    bool reseeked = false;

    if (player.getTracksLock().tryEnter())
    {
        for (const auto& track : player.getActiveTracks())
        {
            track->allNotesOff();
            track->seekTo (seconds);
        }

        player.getTracksLock().exit();
        reseeked = true;
    }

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
} // namespace testplayback
