#pragma once

#include "analysis/notes/NoteEventList.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One note as the tool writes it: source seconds, MIDI pitch, velocity 1 to 127. */
struct TranscribedNote
{
    double onset = 0.0;
    double offset = 0.0;
    int pitch = 0;
    int velocity = 1;
};

/** The default sensitivity of the profile an algorithm name selects (letter case
    ignored): "grand piano" 0.65, "guitar dist" 0.3, any other name 0.6.
*/
float getDefaultSensitivity (const juce::String& algorithmName);

/** The notes a user of the plug-in would see: moved 0.048 s earlier (clamped at 0)
    and only those whose strength is at least the sensitivity, in start order, ended at
    the end of the audio as the plug-in's MIDI export ends them at the end of a clip.
*/
std::vector<TranscribedNote> collectTranscribedNotes (NoteEventList& decoded, float sensitivity, double audioSeconds);

/** One line per note: onset and offset seconds, MIDI pitch, velocity, tab-separated. */
juce::MemoryBlock makeTsv (const std::vector<TranscribedNote>& notes);

/** A Standard MIDI File through the song model's writer (120 bpm, 4/4), notes on
    channel 1; nothing when the writer failed. */
std::optional<juce::MemoryBlock> makeMidi (const std::vector<TranscribedNote>& notes);
