#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <ostream>
#include <vector>

namespace testsupport
{
/** One event of a track: its absolute tick and its bytes without the delta time
    (status byte included, running status expanded). */
struct ParsedMidiEvent
{
    juce::int64 tick = 0;
    std::vector<juce::uint8> bytes;

    bool operator== (const ParsedMidiEvent&) const = default;
};

/** Prints an event as "@tick: ff 51 03 ..." in test failures. */
void PrintTo (const ParsedMidiEvent& event, std::ostream* os);

struct ParsedMidiFile
{
    int format = 0;
    int division = 0;
    std::vector<std::vector<ParsedMidiEvent>> tracks;
    std::vector<std::vector<juce::uint8>> rawTracks;   ///< each track chunk's body, as in the file
};

/** A small Standard MIDI File reader written for the tests, independent of the
    framework's, so written files are checked byte by byte. Returns nothing for a
    malformed file. */
std::optional<ParsedMidiFile> parseMidiFile (const juce::MemoryBlock& data);

std::vector<juce::uint8> bytesOf (std::initializer_list<int> values);

/** The meta events of a conductor track as the reader returns them. */
ParsedMidiEvent tempoAt (juce::int64 tick, int microsecondsPerQuarter);
ParsedMidiEvent timeSignatureAt (juce::int64 tick, int numerator, int denominatorPower);
ParsedMidiEvent keySignatureAt (juce::int64 tick, int sharpsOrFlats, int minor);
ParsedMidiEvent endOfTrackAt (juce::int64 tick);
} // namespace testsupport
