#pragma once

#include "analysis/notes/AAudioToPitch.h"

#include <juce_core/juce_core.h>

#include <memory>

/*  The binary record of one stored analysis result, shared by the plug-in state (one per
    captured clip) and the ARA document archive (one per playback region).

    Kept: the "note" activation matrix, the shown and the held-back notes (start, end,
    pitch, velocity and strength of each), the filter threshold, the four window values,
    the tuning estimate and the colour. The container's own version decides how matrix
    values are stored: one byte per value from version 5 on, one float before.

    Message thread (or any one thread that owns the stream and the result).
*/

/** The first container version that stores matrix values as bytes. */
constexpr int pitchDataByteMatrixVersion = 5;

/** True when the result holds an analysis the record keeps: a "note" matrix with values.
    Every analysis has one, even of silence; a record without it keeps only a window.
*/
bool holdsNoteMatrix (const AAudioToPitch::OutputResults& results);

/** Writes the record. False for an empty result or when a write fails (writing stops at
    the first failure). A result without note lists writes them as empty. Each note is
    written as shown or held back by what the filters make of its values (window and
    threshold), whichever list holds it, so that a restored record saves as it was read.
*/
bool writePitchDataRecord (juce::OutputStream& out, const std::shared_ptr<AAudioToPitch::OutputResults>& results);

/** Reads a record written into a container of the given version. Returns null, after one
    "ERROR" log line, when the record is damaged, truncated or claims more than the stream
    holds; nothing is allocated for counts the remaining bytes cannot hold.
*/
std::shared_ptr<AAudioToPitch::OutputResults> readPitchDataRecord (juce::InputStream& in, int containerVersion);

/** Writes the count (int64) and each note's five kept fields, in start order by value
    and then by velocity and strength, so that the same notes always give the same bytes
    whatever order the list holds them in; a null list writes a count of 0. False when a
    write fails.
*/
bool writeNoteList (juce::OutputStream& out, const NoteEventList* notes);

/** Reads a list written by writeNoteList into the given empty list, leaving it sorted in
    both orders. False when the count exceeds what the stream can hold, the stream ends
    inside the list, a pitch is negative or a value is not finite.
*/
bool readNoteList (juce::InputStream& in, NoteEventList& notes);
