/*
 * Turns decoded note events into the tool's notes and writes them as tab-separated text or as a
 * MIDI file. collectTranscribedNotes comes first: it shifts the events earlier by the analysis
 * latency, filters them by strength and clips them to the audio. The two writers take its result.
 */
#include "TranscribedNotes.h"

#include "analysis/algorithm/NoteLatency.h"
#include "analysis/algorithm/OVF_PitchProcessor.h"
#include "model/SongModelNonAra.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

float getDefaultSensitivity (const juce::String& algorithmName)
{
    const auto name = algorithmName.toLowerCase();

    if (name == "grand piano")
        return 0.65f;

    if (name == "guitar dist")
        return 0.3f;

    return 0.6f;
}

std::vector<TranscribedNote> collectTranscribedNotes (NoteEventList& decoded, float sensitivity, double audioSeconds)
{
    constexpr auto latency = (float) (OVF_PitchProcessor::latencySamples / OVF_PitchProcessor::sampleRate);
    moveNotesEarlier (decoded, latency);

    std::vector<TranscribedNote> notes;

    for (const auto& note : decoded.byStart)
    {
        // Written as a negation so that a NaN strength is dropped too. Notes starting at or after
        // the audio's end are dropped, and those running past it are cut there.
        if (! (note->strength >= sensitivity) || note->startTime >= audioSeconds)
            continue;

        // Velocity 0 would be read as a note-off.
        const auto velocity = juce::jlimit (1, 127, (int) std::lround (note->loadVelocity() * 127.0f));
        notes.push_back ({ note->startTime, std::min ((double) note->endTime, audioSeconds), note->pitch, velocity });
    }

    return notes;
}

juce::MemoryBlock makeTsv (const std::vector<TranscribedNote>& notes)
{
    juce::MemoryOutputStream text;

    for (const auto& note : notes)
        text << juce::String (note.onset, 6) << "\t" << juce::String (note.offset, 6) << "\t"
             << note.pitch << "\t" << note.velocity << "\n";

    return text.getMemoryBlock();
}

std::optional<juce::MemoryBlock> makeMidi (const std::vector<TranscribedNote>& notes)
{
    juce::MidiMessageSequence sequence;

    for (const auto& note : notes)
    {
        // Pitch is masked to 0 to 127, and the velocity fits a byte because
        // collectTranscribedNotes keeps it within 1 to 127.
        sequence.addEvent (juce::MidiMessage::noteOn (1, note.pitch & 0x7f, (juce::uint8) note.velocity), note.onset);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note.pitch & 0x7f), note.offset);
    }

    // Links each note-on to its note-off in the sequence before it is written.
    sequence.updateMatchedPairs();

    // Made in memory: the temporary folder may be missing or full, and the output a device.
    const SongModelNonAra songModel;
    juce::MemoryOutputStream bytes;

    if (! songModel.makeMidiFile (sequence, 0.0).writeTo (bytes, 1))
        return std::nullopt;

    return bytes.getMemoryBlock();
}
