/*
 * Writes a two-track Standard MIDI File: the conductor track as given, and a notes track rebuilt
 * so that each note-on pairs cleanly with its note-off. Matched notes are grouped by channel and
 * key, made non-overlapping, then sorted with the other events by tick, rank and original order.
 * Helpers round ticks half to even and clamp values into the ranges the file holds. The file is
 * written beside the target and then moved over it.
 */
#include "model/MidiFileExport.h"

#include "plugin/logging/Logging.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace MidiFileExport
{
namespace
{
// A matched note in whole ticks; the original note-off message is kept so that the file gets that
// message.
struct TrackNote
{
    juce::int64 on = 0;
    juce::int64 off = 0;
    juce::uint8 velocity = 0;
    juce::MidiMessage offMessage;
};

/** An event of the notes track; at one tick the other events come first, then the
    note-offs, then the note-ons, each in the order given. */
struct TrackEvent
{
    enum Rank { other, noteOff, noteOn };

    juce::int64 tick = 0;
    Rank rank = other;
    // The event's position when queued, used as the last sort key to keep the given order.
    size_t index = 0;
    juce::MidiMessage message;
};

/** The notes of one channel and key, made to follow one another: two copies of a note
    (as overlapping regions of one passage give) would otherwise reach the file as
    note-on, note-on, note-off, note-off, which readers take as notes of no length. */
std::vector<TrackNote> playableNotes (std::vector<TrackNote> notes)
{
    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const TrackNote& n) { return n.off <= n.on; }), notes.end());
    std::stable_sort (notes.begin(), notes.end(), [] (const TrackNote& a, const TrackNote& b) { return a.on < b.on; });

    std::vector<TrackNote> kept;

    for (const auto& note : notes)
    {
        // Copies starting on one tick merge into one note with the loudest velocity and the latest
        // end. Example: 0–100 at 80 and 0–150 at 90 become 0–150 at 90.
        if (! kept.empty() && kept.back().on == note.on)
        {
            auto& same = kept.back();
            same.velocity = std::max (same.velocity, note.velocity);

            if (note.off > same.off)
            {
                same.off = note.off;
                same.offMessage = note.offMessage;
            }

            continue;
        }

        // A note still sounding when the next one starts is cut at that start: 0–150 followed by
        // 100–200 gives 0–100 and 100–200.
        if (! kept.empty())
            kept.back().off = std::min (kept.back().off, note.on);

        kept.push_back (note);
    }

    return kept;
}
} // namespace

juce::int64 roundHalfToEven (double value)
{
    constexpr auto limit = 9.0e18;

    if (std::isnan (value))
        return 0;

    // Values at or beyond ±9e18 are clamped inside the int64 range before the cast.
    if (std::abs (value) >= limit)
        return value > 0.0 ? (juce::int64) limit : -(juce::int64) limit;

    const auto nearest = std::round (value);

    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (std::abs (value - std::trunc (value)) == 0.5)
        return (juce::int64) (2.0 * std::round (value / 2.0));

    return (juce::int64) nearest;
}

double clampTick (double tick)
{
    if (std::isnan (tick))
        return 0.0;

    return juce::jlimit (0.0, (double) maxTick, tick);
}

int sanitiseTicksPerQuarter (int ticksPerQuarter)
{
    // Zero, negative and larger values fall back to 960. The upper limit keeps the top bit of the
    // file's division field clear.
    return ticksPerQuarter >= 1 && ticksPerQuarter <= 32767 ? ticksPerQuarter : 960;
}

juce::MidiMessage makeTempoEvent (double bpm, double tick)
{
    const auto microseconds = 60000000.0 / bpm;
    // Example: 120 bpm gives 500000. A bpm of 0 gives infinity, which is clamped to 0xFFFFFF, the
    // largest 24-bit tempo. A NaN bpm falls back to 500000.
    const auto value = std::isnan (microseconds) ? 500000
                                                 : (int) roundHalfToEven (juce::jlimit (1.0, (double) 0xFFFFFF, microseconds));

    auto event = juce::MidiMessage::tempoMetaEvent (value);
    event.setTimeStamp (tick);
    return event;
}

juce::MidiMessage makeTimeSignatureEvent (int numerator, int denominator, double tick)
{
    // The file holds both as single bytes, the denominator as a power of two.
    auto event = juce::MidiMessage::timeSignatureMetaEvent (juce::jlimit (1, 255, numerator),
                                                           juce::jlimit (1, 1 << 16, denominator));
    event.setTimeStamp (tick);
    return event;
}

juce::MidiMessage makeKeySignatureEvent (int rootPitchClass, bool isMinor, double tick)
{
    static constexpr std::array<int, 12> major { 0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5 };
    static constexpr std::array<int, 12> minor { -3, 4, -1, -6, 1, -4, 3, -2, -7, 0, -5, 2 };

    // Wraps the root into 0..11 even when it is negative, so -1 gives 11 and 14 gives 2.
    const auto pitchClass = (size_t) (((rootPitchClass % 12) + 12) % 12);
    auto event = juce::MidiMessage::keySignatureMetaEvent (isMinor ? minor[pitchClass] : major[pitchClass], isMinor);
    event.setTimeStamp (tick);
    return event;
}

juce::MidiMessageSequence makeNotesTrack (const juce::MidiMessageSequence& notes)
{
    const auto tickOf = [] (const juce::MidiMessage& m) { return roundHalfToEven (m.getTimeStamp()); };

    // Note-offs reached through a note-on are collected first, so they are skipped below and
    // written only together with their note.
    std::set<const juce::MidiMessageSequence::MidiEventHolder*> matchedNoteOffs;

    for (const auto* holder : notes)
        if (holder->message.isNoteOn() && holder->noteOffObject != nullptr)
            matchedNoteOffs.insert (holder->noteOffObject);

    std::vector<TrackEvent> events;
    std::map<std::pair<int, int>, std::vector<TrackNote>> notesByKey;

    for (const auto* holder : notes)
    {
        const auto& m = holder->message;

        if (matchedNoteOffs.count (holder) != 0)
            continue;

        // A note-on without a matched note-off, and any unmatched note-off, passes through
        // unchanged as an other event.
        if (m.isNoteOn() && holder->noteOffObject != nullptr)
            notesByKey[{ m.getChannel(), m.getNoteNumber() }].push_back (
                { tickOf (m), tickOf (holder->noteOffObject->message), m.getVelocity(), holder->noteOffObject->message });
        else
            events.push_back ({ tickOf (m), TrackEvent::other, events.size(), m });
    }

    for (const auto& [channelAndKey, keyNotes] : notesByKey)
    {
        const auto [channel, key] = channelAndKey;

        for (const auto& note : playableNotes (keyNotes))
        {
            events.push_back ({ note.on, TrackEvent::noteOn, events.size(), juce::MidiMessage::noteOn (channel, key, note.velocity) });
            events.push_back ({ note.off, TrackEvent::noteOff, events.size(), note.offMessage });
        }
    }

    std::sort (events.begin(), events.end(), [] (const TrackEvent& a, const TrackEvent& b)
    {
        // At one tick the order is other, then note-off, then note-on, so a note ending where the
        // next one on the same key starts is closed before it reopens.
        return std::tie (a.tick, a.rank, a.index) < std::tie (b.tick, b.rank, b.index);
    });

    juce::MidiMessageSequence track;

    for (const auto& e : events)
        track.addEvent (e.message.withTimeStamp ((double) e.tick));

    return track;
}

juce::MidiFile makeTwoTrackFile (const juce::MidiMessageSequence& conductor, const juce::MidiMessageSequence& notes,
                                 int ticksPerQuarter)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (sanitiseTicksPerQuarter (ticksPerQuarter));
    midiFile.addTrack (conductor);
    midiFile.addTrack (makeNotesTrack (notes));
    return midiFile;
}

bool writeFileBesideTarget (const juce::File& target, const juce::MidiFile& midiFile)
{
    juce::TemporaryFile temporary (target);
    auto written = false;

    {
        // The stream is closed at the end of this block, before the temporary file replaces the
        // target.
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.openedOk() && midiFile.writeTo (out, 1))
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    // On any failure the target keeps its old contents and one ERROR line is logged.
    if (written && temporary.overwriteTargetFileWithTemporary())
        return true;

    logLine ("ERROR Writing MIDI file: " + target.getFullPathName());
    return false;
}

bool writeTwoTrackFile (const juce::File& target, const juce::MidiMessageSequence& conductor,
                        const juce::MidiMessageSequence& notes, int ticksPerQuarter)
{
    return writeFileBesideTarget (target, makeTwoTrackFile (conductor, notes, ticksPerQuarter));
}
} // namespace MidiFileExport
