#pragma once

#include <cstdint>
#include <vector>

/** The note axis every note-drawing component shares: 88 keys (MIDI 21 to 108), nine
    rows each, row 0 at the top. MIDI note p occupies rows 972 − 9p to 980 − 9p.
*/
namespace NoteRows
{
constexpr int rowsPerSemitone = 9;
constexpr int numRows = 88 * rowsPerSemitone;
constexpr int lowestPitch = 21;
constexpr int highestPitch = 108;

/** The first (top) row of a MIDI pitch. */
constexpr int firstRowOf (int pitch) noexcept { return 972 - rowsPerSemitone * pitch; }

/** bins × semitones frequencies in ascending order: entry i is base × 2^(i / (12 × bins)). */
std::vector<double> makeRowFrequencies (int binsPerSemitone, double baseFrequency, int semitones);

/** The MIDI note of each row of a pitch grid, row 0 the highest: the grid's frequencies
    are reversed and each rounded to the nearest note in single precision, halves away
    from zero, as the model's tables are.
*/
std::vector<std::int32_t> makeRowToMidi (int binsPerSemitone, double baseFrequency, int semitones);

/** The editor's 792-row table: nine rows per semitone from 4/9 of a semitone below 27.5 Hz,
    so that each semitone's middle row lies on the note.
*/
std::vector<std::int32_t> makeNoteAxisRowToMidi();
} // namespace NoteRows
