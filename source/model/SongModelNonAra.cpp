#include "model/SongModelNonAra.h"

#include "model/CheckedStreamReader.h"
#include "model/MidiFileExport.h"
#include "plugin/logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int stateVersion = 1;

// Bounds on what a host or a saved block may claim, so the bar grid and the beat walk
// stay small whatever the input.
constexpr int maxBarNumber = 100000;
constexpr int maxBars = maxBarNumber + 2;
constexpr int maxNumerator = 128;

// No time on a song's timeline lies further from 0 (the bound of the state's clip windows).
constexpr double maxTimelineSeconds = 1.0e7;

// Smallest sizes of the stored records: a key with two empty strings, and a snapshot.
constexpr juce::int64 minKeyEntryBytes = 8 + 1 + 1 + 4;
constexpr juce::int64 snapshotBytes = 8 * 3 + 4 + 8 + 4 + 4;

double tempoOf (const TransportSnapshot& snapshot)
{
    return std::isfinite (snapshot.bpm) && snapshot.bpm > 0.0 ? snapshot.bpm : 120.0;
}

int numeratorOf (const TransportSnapshot& snapshot)
{
    return snapshot.numerator < 1 ? 4 : std::min (snapshot.numerator, maxNumerator);
}

int denominatorOf (const TransportSnapshot& snapshot)
{
    return snapshot.denominator < 1 ? 4 : snapshot.denominator;
}

/** The snapshot as the timeline reads it. Some hosts (Ardour) report the last bar start
    one bar ahead of the position: a bar start after the position is stepped back by whole
    bars of its meter, but not below quarter 0, since a pre-roll position belongs to bar 1;
    the bar number then follows the corrected start. The stored snapshot keeps the host's
    values, so timelines saved before are mended when they load. */
TransportSnapshot asRead (const TransportSnapshot& snapshot)
{
    constexpr auto tolerance = 0.00001;

    if (! (snapshot.ppqLastBarStart > snapshot.ppqPosition + tolerance))
        return snapshot;

    const auto numerator = numeratorOf (snapshot);
    const auto denominator = denominatorOf (snapshot);
    const auto barQuarters = TransportSnapshotBars::quartersPerBar (numerator, denominator);
    const auto barsAhead = std::ceil ((snapshot.ppqLastBarStart - snapshot.ppqPosition - tolerance) / barQuarters);
    const auto barsAboveZero = std::floor ((snapshot.ppqLastBarStart + tolerance) / barQuarters);
    const auto steps = std::min (barsAhead, barsAboveZero);

    if (! (steps > 0.0))
        return snapshot;

    auto corrected = snapshot;
    corrected.ppqLastBarStart -= steps * barQuarters;
    corrected.barNumber = TransportSnapshotBars::barNumberAt (corrected.ppqLastBarStart, numerator, denominator);
    return corrected;
}

/** When the snapshot's bar began, on the host's clock: from its time and the quarters
    between its bar start and its position. */
double barStartOf (const TransportSnapshot& snapshot)
{
    const auto read = asRead (snapshot);
    return read.timeSeconds - (read.ppqPosition - read.ppqLastBarStart) * 60.0 / tempoOf (read);
}

int barNumberOf (const TransportSnapshot& snapshot)
{
    return juce::jlimit (0, maxBarNumber, asRead (snapshot).barNumber);
}

double barLengthSeconds (int numerator, int denominator, double bpm)
{
    return (double) numerator * 4.0 / (double) denominator * 60.0 / bpm;
}

double barLengthOf (const TransportSnapshot& snapshot)
{
    return barLengthSeconds (numeratorOf (snapshot), denominatorOf (snapshot), tempoOf (snapshot));
}

/** Where bar 0 starts by the snapshot's own bar: a count-in's bars keep their negative
    numbers, so that bar 1 starts at quarter 0 however long the pre-roll. */
double originOf (const TransportSnapshot& snapshot, int numerator, int denominator)
{
    const auto bar = juce::jlimit (-maxBarNumber, maxBarNumber, asRead (snapshot).barNumber);
    return barStartOf (snapshot) - bar * barLengthSeconds (numerator, denominator, tempoOf (snapshot));
}

// Entries placed from different snapshots can miss a bar's start by rounding: an entry
// this close after the start is in force there.
constexpr double entryTolerance = 1.0e-6;

/** Whether the timeline can take the snapshot: all it derives from it is a number, and its
    time and bar start lie on the timeline. A damaged state or host can give finite values
    whose stepped-back bar start or bar start in seconds is infinite. */
bool isUsable (const TransportSnapshot& snapshot)
{
    if (! (std::isfinite (snapshot.timeSeconds) && std::isfinite (snapshot.ppqPosition)
           && std::isfinite (snapshot.ppqLastBarStart)))
        return false;

    const auto barStart = barStartOf (snapshot);
    const auto tempo = tempoOf (snapshot);

    return std::isfinite (asRead (snapshot).ppqLastBarStart) && std::isfinite (barStart)
        && std::abs (barStart) <= maxTimelineSeconds && std::abs (snapshot.timeSeconds) <= maxTimelineSeconds
        && barLengthOf (snapshot) <= maxTimelineSeconds
        && std::isfinite (originOf (snapshot, numeratorOf (snapshot), denominatorOf (snapshot)))
        && std::isfinite (2.0 * maxTimelineSeconds * tempo / 60.0); // the quarters across the timeline
}

/** Index of the last entry whose time is at or before t (the first entry when all are
    later). The remembered index is tried first and walked forward from; it only saves time.
*/
template <typename Entry>
size_t findEntryInForce (const std::vector<Entry>& entries, double t, int& remembered)
{
    jassert (! entries.empty());
    const auto count = entries.size();

    if (remembered >= 0 && (size_t) remembered < count && entries[(size_t) remembered].time <= t)
    {
        auto index = (size_t) remembered;

        while (index + 1 < count && entries[index + 1].time <= t)
            ++index;

        remembered = (int) index;
        return index;
    }

    const auto after = std::upper_bound (entries.begin(), entries.end(), t,
                                         [] (double time, const Entry& e) { return time < e.time; });
    const auto index = after == entries.begin() ? (size_t) 0 : (size_t) (std::prev (after) - entries.begin());
    remembered = (int) index;
    return index;
}

/** From the entry in force at an export's start, the last entry whose tick rounds to the
    start's own. */
template <typename Entry, typename IsAtTickZero>
size_t lastEntryAtTickZero (const std::vector<Entry>& entries, size_t inForceAtStart, IsAtTickZero isAtTickZero)
{
    auto index = inForceAtStart;

    while (index + 1 < entries.size() && isAtTickZero (entries[index + 1].time))
        ++index;

    return index;
}

void writeKey (juce::OutputStream& out, const KeySignatureEntry& key, bool& ok)
{
    ok = out.writeDouble (key.time) && ok;
    ok = out.writeString (juce::String::fromUTF8 (key.rootName.c_str())) && ok;
    ok = out.writeString (juce::String::fromUTF8 (key.keyName.c_str())) && ok;
    ok = out.writeInt (key.usesFlats) && ok;
}

bool isUtf8 (const std::string& text)
{
    return juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size());
}

/** Key names must be UTF-8: saving them again goes through the framework's text class,
    which reads past the end of malformed UTF-8. */
bool readKey (CheckedStreamReader& in, KeySignatureEntry& key)
{
    return in.readDouble (key.time) && in.readString (key.rootName) && isUtf8 (key.rootName)
        && in.readString (key.keyName) && isUtf8 (key.keyName) && in.readInt (key.usesFlats);
}

bool readSnapshot (CheckedStreamReader& in, TransportSnapshot& snapshot)
{
    return in.readDouble (snapshot.timeSeconds) && in.readDouble (snapshot.ppqPosition)
        && in.readDouble (snapshot.ppqLastBarStart) && in.readInt (snapshot.barNumber)
        && in.readDouble (snapshot.bpm) && in.readInt (snapshot.numerator)
        && in.readInt (snapshot.denominator);
}

/** Adds a conductor event; one of the same kind at the same tick as the sequence's last
    event replaces that event, so a tick never carries two tempos or two meters. */
void addConductorEvent (juce::MidiMessageSequence& conductor, const juce::MidiMessage& event)
{
    if (const auto count = conductor.getNumEvents(); count > 0)
    {
        const auto& last = conductor.getEventPointer (count - 1)->message;

        if (last.getTimeStamp() == event.getTimeStamp() && last.getMetaEventType() == event.getMetaEventType())
            conductor.deleteEvent (count - 1, false);
    }

    conductor.addEvent (event);
}
} // namespace

//==============================================================================
void SongModelNonAra::addTransportSnapshots (const std::vector<TransportSnapshot>& records, juce::Range<double> span)
{
    if (records.empty())
        return;

    // The capture saw the host's timeline over its span: earlier records there are stale.
    // One that began at or before the song's start also renews the count-in before it,
    // whose length the host may have changed since.
    const auto renewsCountIn = ! span.isEmpty() && span.getStart() <= 0.0;
    std::vector<TransportSnapshot> merged;

    for (const auto& snapshot : snapshots)
        if (! span.contains (snapshot.timeSeconds) && ! (renewsCountIn && snapshot.timeSeconds < 0.0))
            merged.push_back (snapshot);

    int refused = 0;

    for (const auto& record : records)
    {
        if (isUsable (record))
            merged.push_back (record);
        else
            ++refused;
    }

    if (refused > 0)
        logLine ("ERROR " + juce::String (refused) + " transport snapshot(s) ignored: no place on the song's timeline");

    std::stable_sort (merged.begin(), merged.end(),
                      [] (const TransportSnapshot& a, const TransportSnapshot& b) { return a.timeSeconds < b.timeSeconds; });

    std::vector<TransportSnapshot> collapsed;

    for (const auto& record : merged)
    {
        // Of records closer than 1e-6 s the later one wins.
        if (collapsed.empty() || std::abs (record.timeSeconds - collapsed.back().timeSeconds) >= 1.0e-6)
            collapsed.push_back (record);
        else
            collapsed.back() = record;
    }

    snapshots = std::move (collapsed);
    rebuildMapsAndNotify();
}

void SongModelNonAra::invalidateMaps()
{
    tempoMapValid = false;
    meterMapValid = false;
    barGridValid = false;
    tempoIndexForSeconds = -1;
    tempoIndexForTempo = -1;
    meterIndex = -1;
}

void SongModelNonAra::rebuildMapsAndNotify()
{
    invalidateMaps();
    ensureTempoMap();
    ensureMeterMap();
    ensureBarGrid();
    notifySongTimelineChanged();
}

//==============================================================================
void SongModelNonAra::ensureTempoMap() const
{
    if (tempoMapValid)
        return;

    tempoMapValid = true;
    tempoIndexForSeconds = -1;
    tempoIndexForTempo = -1;
    tempoMap.clear();

    for (const auto& snapshot : snapshots)
    {
        const auto bpm = tempoOf (snapshot);

        // Jitter of a hundredth of a beat per minute is not a tempo change.
        if (tempoMap.empty() || std::abs (bpm - tempoMap.back().bpm) > 0.01)
            tempoMap.push_back ({ barStartOf (snapshot), bpm, 0.0 });
    }

    std::stable_sort (tempoMap.begin(), tempoMap.end(),
                      [] (const TempoMapEntry& a, const TempoMapEntry& b) { return a.time < b.time; });

    for (size_t i = 1; i < tempoMap.size(); ++i)
    {
        const auto& previous = tempoMap[i - 1];
        tempoMap[i].quarters = previous.quarters + std::max (tempoMap[i].time - previous.time, 0.0) * previous.bpm / 60.0;
    }
}

void SongModelNonAra::ensureMeterMap() const
{
    if (meterMapValid)
        return;

    meterMapValid = true;
    meterIndex = -1;
    meterMap.clear();

    for (const auto& snapshot : snapshots)
    {
        const auto numerator = numeratorOf (snapshot);
        const auto denominator = denominatorOf (snapshot);

        if (meterMap.empty() || meterMap.back().numerator != numerator || meterMap.back().denominator != denominator)
            meterMap.push_back ({ barStartOf (snapshot), numerator, denominator });
    }

    std::stable_sort (meterMap.begin(), meterMap.end(),
                      [] (const MeterMapEntry& a, const MeterMapEntry& b) { return a.time < b.time; });
}

void SongModelNonAra::ensureBarGrid() const
{
    if (barGridValid)
        return;

    ensureTempoMap();
    ensureMeterMap();

    barGridValid = true;
    barGrid.clear();

    if (snapshots.empty())
        return;

    const auto& first = snapshots.front();
    const auto firstMeter = getMeterAt (first.timeSeconds);
    const auto origin = originOf (first, firstMeter.numerator, firstMeter.denominator);

    // A host without a bar count has each record's bar numbered as if its meter had held
    // from quarter 0, which falls short after a change to longer bars: the grid also
    // reaches the bar that holds the last record.
    auto lastBar = 0;
    auto lastTime = first.timeSeconds;

    for (const auto& snapshot : snapshots)
    {
        lastBar = std::max (lastBar, barNumberOf (snapshot));
        lastTime = std::max (lastTime, snapshot.timeSeconds);
    }

    barGrid.reserve ((size_t) lastBar + 2);
    auto start = origin;

    for (int index = 0; index < maxBars && (index <= lastBar + 1 || start <= lastTime + entryTolerance); ++index)
    {
        const auto bpm = getTempoAt (start + entryTolerance);
        const auto meter = getMeterAt (start + entryTolerance);
        const auto end = start + barLengthSeconds (meter.numerator, meter.denominator, bpm);

        barGrid.push_back ({ index, start, end, meter.numerator, meter.denominator, bpm });
        start = end;
    }
}

const std::vector<TempoMapEntry>& SongModelNonAra::getTempoMap() const
{
    ensureTempoMap();
    return tempoMap;
}

const std::vector<MeterMapEntry>& SongModelNonAra::getMeterMap() const
{
    ensureMeterMap();
    return meterMap;
}

const std::vector<BarGridEntry>& SongModelNonAra::getBarGrid() const
{
    ensureBarGrid();
    return barGrid;
}

size_t SongModelNonAra::findTempoIndex (double seconds, int& rememberedIndex) const
{
    return findEntryInForce (tempoMap, seconds, rememberedIndex);
}

size_t SongModelNonAra::findMeterIndex (double seconds) const
{
    return findEntryInForce (meterMap, seconds, meterIndex);
}

double SongModelNonAra::getTempoAt (double seconds) const
{
    ensureTempoMap();
    return tempoMap.empty() ? 120.0 : tempoMap[findTempoIndex (seconds, tempoIndexForTempo)].bpm;
}

MeterMapEntry SongModelNonAra::getMeterAt (double seconds) const
{
    ensureMeterMap();
    return meterMap.empty() ? MeterMapEntry { 0.0, 4, 4 } : meterMap[findMeterIndex (seconds)];
}

//==============================================================================
double SongModelNonAra::secondsToQuarters (double seconds) const
{
    ensureTempoMap();

    if (tempoMap.empty())
        return seconds * 2.0;

    // Nothing before the first snapshot is known: earlier times are quarter 0.
    const auto t = std::max (seconds, tempoMap.front().time);
    const auto& entry = tempoMap[findTempoIndex (t, tempoIndexForSeconds)];
    return std::max (t - entry.time, 0.0) * entry.bpm / 60.0 + entry.quarters;
}

double SongModelNonAra::quartersToSeconds (double quarters) const
{
    ensureTempoMap();

    if (tempoMap.empty())
        return quarters * 0.5;

    if (quarters <= tempoMap.front().quarters)
        return tempoMap.front().time;

    const auto after = std::upper_bound (tempoMap.begin(), tempoMap.end(), quarters,
                                         [] (double q, const TempoMapEntry& e) { return q < e.quarters; });
    const auto& entry = *std::prev (after);
    return std::max (quarters - entry.quarters, 0.0) * 60.0 / entry.bpm + entry.time;
}

float SongModelNonAra::getGridLengthAt (double seconds, int) const
{
    ensureBarGrid();

    if (barGrid.empty())
        return 0.25f;

    const auto after = std::upper_bound (barGrid.begin(), barGrid.end(), seconds,
                                         [] (double t, const BarGridEntry& bar) { return t < bar.start; });
    auto bar = barGrid.back();

    if (after != barGrid.begin() && seconds < std::prev (after)->end)
        bar = *std::prev (after);

    return (float) ((bar.end - bar.start) / getGridCellsInBar (bar.numerator, bar.denominator));
}

std::pair<double, double> SongModelNonAra::getBarRange (double start, double end) const
{
    ensureBarGrid();

    if (start < end && ! barGrid.empty())
    {
        auto bar = std::upper_bound (barGrid.begin(), barGrid.end(), start,
                                     [] (double t, const BarGridEntry& b) { return t < b.end; });

        if (bar != barGrid.end() && bar->start < end)
        {
            auto last = bar;

            while (std::next (last) != barGrid.end() && std::next (last)->start < end)
                ++last;

            return { bar->start, last->end };
        }
    }

    return { start, end };
}

void SongModelNonAra::getBeatMarkers (double start, double end, bool barsOnly, bool wholeBars,
                                      std::vector<BeatMarker>& out) const
{
    out.clear();
    ensureBarGrid();

    if (start >= end || barGrid.empty())
        return;

    if (wholeBars)
    {
        std::tie (start, end) = getBarRange (start, end);

        if (start >= end)
            return;
    }

    auto bar = std::upper_bound (barGrid.begin(), barGrid.end(), start,
                                 [] (double t, const BarGridEntry& b) { return t < b.end; });

    for (; bar != barGrid.end() && bar->start <= end; ++bar)
    {
        const auto beats = bar->numerator < 1 ? 4 : bar->numerator;

        // Beats split the bar evenly, so bars in x/8 or x/2 keep their length.
        const auto beatLength = (bar->end - bar->start) / beats;

        for (int i = 0; i < (barsOnly ? 1 : beats); ++i)
            out.push_back ({ bar->index, bar->start + i * beatLength, i + 1, beats });
    }
}

const KeySignatureEntry& SongModelNonAra::getKeySignatureAt (double seconds) const
{
    if (keySignatureList.empty())
        return currentKey;

    const auto after = std::upper_bound (keySignatureList.begin(), keySignatureList.end(), seconds,
                                         [] (double t, const KeySignatureEntry& k) { return t < k.time; });
    return after == keySignatureList.begin() ? keySignatureList.front() : *std::prev (after);
}

//==============================================================================
bool SongModelNonAra::writeMidiFile (const juce::File& file, juce::MidiMessageSequence& notes,
                                     double start, double, const MidiExportOptions&) const
{
    return MidiFileExport::writeFileBesideTarget (file, makeMidiFile (notes, start));
}

juce::MidiFile SongModelNonAra::makeMidiFile (juce::MidiMessageSequence& notes, double start) const
{
    using namespace MidiFileExport;

    ensureTempoMap();
    ensureMeterMap();

    const auto ticksPerQuarterNote = sanitiseTicksPerQuarter (ticksPerQuarter);
    const auto toTick = [this, ticksPerQuarterNote] (double seconds)
    {
        return roundHalfToEven (secondsToQuarters (seconds) * ticksPerQuarterNote);
    };

    const auto startTick = toTick (start);

    for (auto* holder : notes)
        holder->message.setTimeStamp (clampTick ((double) (toTick (holder->message.getTimeStamp()) - startTick)));

    // Tick 0 carries the last entry that rounds to it: a change a few samples after the start
    // (a capture begun just before a bar line) is the song's tempo or meter from tick 0 on.
    const auto isAtTickZero = [&toTick, startTick] (double seconds) { return toTick (seconds) <= startTick; };
    const auto tempoIndex = tempoMap.empty() ? -1
                                             : (int) lastEntryAtTickZero (tempoMap, findTempoIndex (start, tempoIndexForTempo), isAtTickZero);
    const auto meterIndexAtStart = meterMap.empty() ? -1
                                                    : (int) lastEntryAtTickZero (meterMap, findMeterIndex (start), isAtTickZero);
    const auto meter = meterMap.empty() ? MeterMapEntry() : meterMap[(size_t) meterIndexAtStart];
    const auto bpm = tempoMap.empty() ? 120.0 : tempoMap[(size_t) tempoIndex].bpm;

    juce::MidiMessageSequence conductor;
    addConductorEvent (conductor, makeTimeSignatureEvent (meter.numerator, meter.denominator, 0.0));
    addConductorEvent (conductor, makeTempoEvent (bpm, 0.0));

    for (auto i = (size_t) (meterIndexAtStart + 1); i < meterMap.size(); ++i)
        if (const auto tick = toTick (meterMap[i].time) - startTick; tick > 0)
            addConductorEvent (conductor, makeTimeSignatureEvent (meterMap[i].numerator, meterMap[i].denominator, clampTick ((double) tick)));

    for (auto i = (size_t) (tempoIndex + 1); i < tempoMap.size(); ++i)
        if (const auto tick = toTick (tempoMap[i].time) - startTick; tick > 0)
            addConductorEvent (conductor, makeTempoEvent (tempoMap[i].bpm, clampTick ((double) tick)));

    return makeTwoTrackFile (conductor, notes, ticksPerQuarterNote);
}

//==============================================================================
bool SongModelNonAra::writeState (juce::OutputStream& out) const
{
    auto ok = out.writeInt (stateVersion);
    ok = out.writeInt (ticksPerQuarter) && ok;
    writeKey (out, currentKey, ok);

    ok = out.writeInt ((int) keySignatureList.size()) && ok;

    for (const auto& key : keySignatureList)
        writeKey (out, key, ok);

    ok = out.writeInt ((int) snapshots.size()) && ok;

    for (const auto& s : snapshots)
    {
        ok = out.writeDouble (s.timeSeconds) && ok;
        ok = out.writeDouble (s.ppqPosition) && ok;
        ok = out.writeDouble (s.ppqLastBarStart) && ok;
        ok = out.writeInt (s.barNumber) && ok;
        ok = out.writeDouble (s.bpm) && ok;
        ok = out.writeInt (s.numerator) && ok;
        ok = out.writeInt (s.denominator) && ok;
    }

    return ok;
}

bool SongModelNonAra::readState (juce::InputStream& in)
{
    // Everything is read into temporaries and taken over only when the whole block is
    // sound, so a damaged block leaves the model as it was.
    const auto fail = [] (const juce::String& why)
    {
        logLine ("ERROR Reading song model state: " + why);
        return false;
    };

    CheckedStreamReader reader (in);
    int version = 0;

    if (! reader.readInt (version))
        return fail ("block truncated");

    if (version != stateVersion)
        return fail ("unknown version " + juce::String (version));

    int storedTicksPerQuarter = 0;
    KeySignatureEntry storedKey;
    int keyCount = 0;

    if (! (reader.readInt (storedTicksPerQuarter) && readKey (reader, storedKey) && reader.readInt (keyCount)))
        return fail ("block truncated");

    keyCount = std::max (keyCount, 0);

    if (! reader.canHold (keyCount, minKeyEntryBytes))
        return fail ("key count beyond the block");

    // Grown record by record: a stream of unknown length cannot vouch for the count.
    std::vector<KeySignatureEntry> storedKeys;

    for (int i = 0; i < keyCount; ++i)
    {
        if (! readKey (reader, storedKeys.emplace_back()))
            return fail ("key signature cut short or not UTF-8");
    }

    int snapshotCount = 0;

    if (! reader.readInt (snapshotCount))
        return fail ("block truncated");

    snapshotCount = std::max (snapshotCount, 0);

    if (! reader.canHold (snapshotCount, snapshotBytes))
        return fail ("snapshot count beyond the block");

    std::vector<TransportSnapshot> storedSnapshots;
    int skipped = 0;

    for (int i = 0; i < snapshotCount; ++i)
    {
        TransportSnapshot snapshot;

        if (! readSnapshot (reader, snapshot))
            return fail ("block truncated");

        // Records have a fixed size: a damaged one is passed over and the rest still load.
        if (isUsable (snapshot))
            storedSnapshots.push_back (snapshot);
        else
            ++skipped;
    }

    if (skipped > 0)
        logLine ("ERROR Reading song model state: " + juce::String (skipped)
                 + " transport snapshot(s) skipped: no place on the song's timeline");

    ticksPerQuarter = MidiFileExport::sanitiseTicksPerQuarter (storedTicksPerQuarter);
    currentKey = std::move (storedKey);
    keySignatureList = std::move (storedKeys);
    snapshots = std::move (storedSnapshots);
    rebuildMapsAndNotify();
    return true;
}
