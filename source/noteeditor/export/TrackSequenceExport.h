#pragma once

#include "analysis/notes/NoteEventList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

class PitchModel;

/** Turns a track's notes into one MIDI sequence in song time, cut to an export range,
    for the song model's file writer. Message thread (the only writer of the note lists,
    so they are read without their lock).
*/
namespace TrackSequenceExport
{
/** The notes of every region of the track, in song seconds, with a track-name event at
    rangeStart when the name is not empty; sorted, each note-on matched with its own
    note-off, overlapping notes of one pitch included (the file writer makes them playable). */
std::shared_ptr<juce::MidiMessageSequence> buildTrackSequence (const PitchModel& pitchModel, const juce::String& trackName,
                                                               double rangeStart, double rangeEnd,
                                                               const juce::String& sequenceName);

/** Appends the notes of one list that overlap the range, cut to it, on channel 1, each
    note-on matched with its note-off; timeOffset turns the notes' source times into song
    times. Note-ons carry at least velocity 1 (a velocity of 0 would read as a note-off),
    and pitches outside 0-127 are left out. */
void addNotesToSequence (juce::MidiMessageSequence& sequence, const NoteEventList& notes,
                         double rangeStart, double rangeEnd, double timeOffset);
} // namespace TrackSequenceExport
