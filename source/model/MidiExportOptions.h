#pragma once

/** How the notes of a track are laid out in an exported Standard MIDI File.
    The defaults are what the note editor passes.
*/
struct MidiExportOptions
{
    int ticksPerQuarter = 960;          ///< time resolution of the ARA file (the non-ARA model uses its own)
    int startBar = 1;                   ///< bar number, from 1, at which the exported range begins in the file
    bool shiftToStartBar = true;        ///< move the exported range to startBar
    bool includeKeySignatures = true;   ///< write key-signature events (ARA only)
};
