/*
 * Turns a MIDI note number into a pitch name with its octave, counting octave −1 from note 0.
 */
#include "noteeditor/piano/MidiNoteName.h"

#include <array>

std::string midiNoteName (int note, bool useFlats)
{
    static constexpr std::array<const char*, 12> sharpNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static constexpr std::array<const char*, 12> flatNames { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    if (note < 0 || note > 127)
        return {};

    const auto& names = useFlats ? flatNames : sharpNames;
    // For example, 61 with flats gives "Db" plus 61 / 12 − 1 = 4, so "Db4".
    return std::string (names[(size_t) (note % 12)]) + std::to_string (note / 12 - 1);
}
