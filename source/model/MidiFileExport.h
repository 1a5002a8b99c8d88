#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Helpers shared by the song models' Standard MIDI File writers. Message thread. */
namespace MidiFileExport
{
/** The largest tick written: any delta between two events then fits the file's
    four-byte variable-length quantity. */
constexpr juce::int64 maxTick = 0x0FFFFFFF;

/** Rounds to the nearest integer, a half to the even neighbour. */
juce::int64 roundHalfToEven (double value);

/** A tick position clamped into 0 ... maxTick, so no event lands before the start of
    the track (which would shift every later event) or past what a file can hold. */
double clampTick (double tick);

/** The division written to the file: 1 ... 32767, anything else becomes 960. */
int sanitiseTicksPerQuarter (int ticksPerQuarter);

/** FF 51 03 with 60,000,000 / bpm, rounded and kept within 1 ... 0xFFFFFF. */
juce::MidiMessage makeTempoEvent (double bpm, double tick);

/** FF 58 04 numerator, the smallest power of two at least the denominator, 1, 96. */
juce::MidiMessage makeTimeSignatureEvent (int numerator, int denominator, double tick);

/** FF 59 02 with the sharps (positive) or flats (negative) of a key given by the pitch
    class of its root, and 0 for major or 1 for minor. */
juce::MidiMessage makeKeySignatureEvent (int rootPitchClass, bool isMinor, double tick);

/** The notes track as a file holds it: every time rounded to a whole tick (half to even,
    as the framework's writer rounds), and the notes, which are the note-ons matched with
    their note-offs, made playable per channel and key. A note whose end is not after its
    start is left out; of notes that start on one tick one is kept, with the longest
    length and the largest velocity; a note that starts while another still sounds ends
    that one there; at one tick note-offs come before note-ons. Everything else, unmatched
    note messages too, keeps its place.
*/
juce::MidiMessageSequence makeNotesTrack (const juce::MidiMessageSequence& notes);

/** The format-1 file of the conductor and the notes track (through makeNotesTrack) with
    the given division. */
juce::MidiFile makeTwoTrackFile (const juce::MidiMessageSequence& conductor, const juce::MidiMessageSequence& notes,
                                 int ticksPerQuarter);

/** Writes a file beside the target and moves it over the target only when complete, so an
    existing target is never appended to, and a failure leaves it as it was. Returns false,
    after one log line, when the file could not be written.
*/
bool writeFileBesideTarget (const juce::File& target, const juce::MidiFile& file);

/** Writes makeTwoTrackFile's file through writeFileBesideTarget. */
bool writeTwoTrackFile (const juce::File& target, const juce::MidiMessageSequence& conductor,
                        const juce::MidiMessageSequence& notes, int ticksPerQuarter);
} // namespace MidiFileExport
