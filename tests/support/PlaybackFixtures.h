#pragma once

#include "playback/MidiTrack.h"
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
} // namespace testplayback
