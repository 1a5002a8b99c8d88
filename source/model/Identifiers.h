#pragma once

#include <juce_core/juce_core.h>

/** The ValueTree type and property names of the whole system, one constant per name.

    Each constant's text equals its name, letter for letter; code never spells one of
    these names as a literal. They are built during static initialisation from the
    framework's string pool, so an identifier made later from the same text (say when
    a tree is read back from XML) shares the pooled string and compares equal.
*/
namespace IDs
{
#define ZERNO_IDENTIFIER(name) inline const juce::Identifier name { #name };

// Tree types
ZERNO_IDENTIFIER (pluginState)
ZERNO_IDENTIFIER (ui)
ZERNO_IDENTIFIER (PitchViewer)
ZERNO_IDENTIFIER (PitchGroup)
ZERNO_IDENTIFIER (MultiMidiTrackPlayer)

// Properties of a PitchGroup (one track)
ZERNO_IDENTIFIER (GroupName)
ZERNO_IDENTIFIER (StemDisplayName)
ZERNO_IDENTIFIER (ShowSpectrogram)
ZERNO_IDENTIFIER (ShowNotes)
ZERNO_IDENTIFIER (ShowMidi)
ZERNO_IDENTIFIER (ShowOnsets)
ZERNO_IDENTIFIER (PitchAlgoName)
ZERNO_IDENTIFIER (Profile)
ZERNO_IDENTIFIER (NoteStart)
ZERNO_IDENTIFIER (ShowPitchbends)
ZERNO_IDENTIFIER (PlayAudio)
ZERNO_IDENTIFIER (AudioPlayVol)
ZERNO_IDENTIFIER (AudioPlayPan)
ZERNO_IDENTIFIER (PlayMidi)
ZERNO_IDENTIFIER (MidiVol)
ZERNO_IDENTIFIER (MidiPan)
ZERNO_IDENTIFIER (NotesEdited)

// Property of the PitchViewer root
ZERNO_IDENTIFIER (MidiEditMode)

// Property of the pluginState tree: the value of the host parameter "state_dirty"
ZERNO_IDENTIFIER (state_dirty)

#undef ZERNO_IDENTIFIER
} // namespace IDs
