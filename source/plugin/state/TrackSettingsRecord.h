#pragma once

#include "analysis/pitchmodel/PitchModel.h"

#include <juce_core/juce_core.h>

/*  The capture track's settings as the plug-in state stores them outside ARA hosts, after
    the track's clips: ShowSpectrogram, ShowNotes, ShowMidi (bools), Profile, PitchAlgoName
    (strings), NoteStart (float), ShowPitchbends, PlayAudio, PlayMidi (bools), MidiVol,
    MidiPan, AudioPlayVol, AudioPlayPan (floats). Message thread.
*/

/** Writes the track's settings, or a new track's defaults when the model has no group of
    that name (so a reader always finds the record after a named track). False when a
    write failed. */
bool writeTrackSettings (const PitchModel& model, juce::OutputStream& out, const juce::String& trackName);

/** Reads a record and applies it to the track's group, the profile first so that the saved
    sensitivity and pitch-bend display win over the profile's, then filters the group's
    layers again. Reads nothing without a group; applies nothing and returns false when the
    record is cut short or damaged. */
bool readTrackSettings (PitchModel& model, juce::InputStream& in, const juce::String& trackName);

/** Writes the track's "NotesEdited" as one bool after the record (false without a group).
    It ends the block, so the reader of an older build stops before it. */
bool writeNotesEdited (const PitchModel& model, juce::OutputStream& out, const juce::String& trackName);

/** Reads that bool and sets the track's "NotesEdited" from it; a block that ends before it
    (an older build's) gives false. Called once the clips' notes are stored, which leave
    the flag alone. */
void readNotesEdited (PitchModel& model, juce::InputStream& in, const juce::String& trackName);
