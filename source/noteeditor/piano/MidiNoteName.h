#pragma once

#include <string>

/** The name of a MIDI note with its octave (60 is "C4"), spelled with sharps or flats;
    empty outside 0 to 127. Any thread.
*/
std::string midiNoteName (int note, bool useFlats);
