/*
 * Builds tables of note rows spaced evenly in pitch, binsPerSemitone rows per semitone above a
 * base frequency, and maps each row, highest first, to its nearest MIDI note.
 */
#include "noteeditor/piano/NoteRows.h"

#include <algorithm>
#include <cmath>

namespace NoteRows
{
std::vector<double> makeRowFrequencies (int binsPerSemitone, double baseFrequency, int semitones)
{
    const auto count = std::max (0, binsPerSemitone * semitones);
    std::vector<double> frequencies ((size_t) count);

    for (int i = 0; i < count; ++i)
        frequencies[(size_t) i] = baseFrequency * std::pow (2.0, i / (12.0 * binsPerSemitone));

    return frequencies;
}

std::vector<std::int32_t> makeRowToMidi (int binsPerSemitone, double baseFrequency, int semitones)
{
    auto frequencies = makeRowFrequencies (binsPerSemitone, baseFrequency, semitones);
    // Reversed so that row 0 is the highest frequency.
    std::reverse (frequencies.begin(), frequencies.end());

    std::vector<std::int32_t> rowToMidi;
    rowToMidi.reserve (frequencies.size());

    for (const auto frequency : frequencies)
        rowToMidi.push_back ((std::int32_t) std::round (12.0f * (std::log2 ((float) frequency) - 8.78136f) + 69.0f));

    return rowToMidi;
}

std::vector<std::int32_t> makeNoteAxisRowToMidi()
{
    // numRows / rowsPerSemitone is integer division, so any rows beyond a whole number of
    // semitones are left out.
    return makeRowToMidi (rowsPerSemitone, 26.803001750866855, numRows / rowsPerSemitone);
}
} // namespace NoteRows
