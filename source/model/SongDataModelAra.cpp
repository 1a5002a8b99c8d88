/*
 * Follows one ARA musical context chosen through selectMusicalContext and answers timeline
 * questions from the host's tempo, bar-signature and key-signature content. Selecting a context
 * registers this model as its listener, rebuilds the key-signature list and a TempoCache, and
 * points toQuarters and toSeconds at that cache so the base class's snap uses it. Content updates
 * rebuild only the affected parts, and destruction of the context deselects it. The conversions,
 * bar ranges, beat markers and the export build converters straight from fresh host readers on
 * each call. WriteMidiWithMeta turns note times into ticks from the export start and builds a
 * conductor track of tempo, meter and optional key events before writing a two-track file.
 */
#include "model/SongDataModelAra.h"

#include "model/MidiFileExport.h"
#include "model/TempoCache.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/BarSignaturesConverter.h"
#include "platform/ara/PitchInterpretation.h"
#include "platform/ara/TempoConverter.h"
#include "plugin/logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// A root name counts as flat only when it is spelled exactly as one of these; any other name,
// sharp or natural, gives false.
bool isFlatKey (const std::string& rootName)
{
    static const std::set<std::string> flatKeys { "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb",
                                                  "Dm", "Gm", "Cm", "Fm", "Bbm", "Ebm", "Abm" };
    return flatKeys.count (rootName) > 0;
}

// Copies every host tempo entry, its time in seconds and position in quarters, in the reader's
// order.
std::vector<TempoPoint> readTempoPoints (const ara::HostTempoEntryReader& reader)
{
    std::vector<TempoPoint> points;

    for (juce::int32 i = 0; i < reader.getEventCount(); ++i)
    {
        const auto& entry = reader.getDataForEvent (i);
        points.push_back ({ entry.timePosition, entry.quarterPosition });
    }

    return points;
}

struct TimedSignature
{
    double time;
    int numerator;
    int denominator;
};

struct TimedKey
{
    double time;
    int pitchClass;
    bool isMinor;
};

// A stable sort keeps host order among equal times, so of two items at one time the later host
// entry is added later.
template <typename Item>
void sortByTime (std::vector<Item>& items)
{
    std::stable_sort (items.begin(), items.end(), [] (const Item& a, const Item& b) { return a.time < b.time; });
}

/** Adds an event for every item from start to end, and, when items lie before start but
    none exactly at it, one for the last of those at the start tick, so the state in force
    at the start of the export is written. Items are sorted by time. */
template <typename Item, typename TickOf, typename MakeEvent>
void addEventsForRange (juce::MidiMessageSequence& conductor, const std::vector<Item>& items,
                        double start, double end, double startTick, TickOf tickOf, MakeEvent makeEvent)
{
    // Example: tempo items at 0 s and 10 s with an export from 5 s to 20 s: nothing is exactly at
    // 5 s, so the 0 s item is written at startTick, then the 10 s item at its own tick.
    const Item* lastBeforeStart = nullptr;
    auto anyAtStart = false;

    for (const auto& item : items)
    {
        if (item.time < start)
            lastBeforeStart = &item;
        else if (item.time == start)
            anyAtStart = true;
    }

    if (lastBeforeStart != nullptr && ! anyAtStart)
        conductor.addEvent (makeEvent (*lastBeforeStart, startTick));

    // Both ends are inclusive; an item exactly at start gets tickOf (start), which is the offset
    // itself.
    for (const auto& item : items)
        if (item.time >= start && item.time <= end)
            conductor.addEvent (makeEvent (item, tickOf (item.time)));
}
} // namespace

//==============================================================================
SongDataModelAra::SongDataModelAra()
{
    // Until a context is selected there is no timeline to snap against: snap then
    // returns its input.
    toQuarters = nullptr;
    toSeconds = nullptr;
}

SongDataModelAra::~SongDataModelAra()
{
    // The context outlives the model in a host's document: it must not call back into it.
    if (musicalContext != nullptr)
        musicalContext->removeListener (this);
}

// Reselecting the current context does nothing, so no rebuild and no notification happen. Key
// signatures are rebuilt before the cache, and songTimelineChanged comes last, after the
// conversions are rebound.
void SongDataModelAra::selectMusicalContext (ara::ARAMusicalContext* context)
{
    if (context == musicalContext)
        return;

    if (musicalContext != nullptr)
        musicalContext->removeListener (this);

    musicalContext = context;

    if (musicalContext != nullptr)
        musicalContext->addListener (this);

    rebuildKeySignatures();

    if (musicalContext != nullptr)
    {
        // Each selection gets a fresh cache; the lambdas capture this and read timelineCache on
        // every call.
        timelineCache = std::make_unique<TempoCache>();
        rebuildTempoCache();
        toQuarters = [this] (double seconds) { return timelineCache->secondsToQuarters (seconds); };
        toSeconds = [this] (double quarters) { return timelineCache->quartersToSeconds (quarters); };
    }
    else
    {
        timelineCache.reset();
        toQuarters = nullptr;
        toSeconds = nullptr;
    }

    notifySongTimelineChanged();
}

void SongDataModelAra::rebuildTempoCache()
{
    const ara::HostTempoEntryReader reader (musicalContext);
    // An invalid tempo reader rebuilds the cache from an empty point list.
    timelineCache->rebuild (reader.isValid() ? readTempoPoints (reader) : std::vector<TempoPoint>());
}

void SongDataModelAra::rebuildKeySignatures()
{
    // Reset to one default entry, so without a context or a valid key reader lookups still find an
    // entry; keySignaturesChanged is then not sent.
    keySignatures = { KeySignatureEntry() };

    if (musicalContext == nullptr)
        return;

    const ara::HostKeySignatureReader keys (musicalContext);

    if (! keys.isValid())
        return;

    const ara::HostTempoEntryReader tempo (musicalContext);
    const ara::TempoConverter converter (tempo);
    // Cleared before filling, so an empty host list leaves the vector empty, which
    // getKeySignatureAt answers with the default entry.
    keySignatures.clear();

    for (juce::int32 i = 0; i < keys.getEventCount(); ++i)
    {
        const auto& key = keys.getDataForEvent (i);
        KeySignatureEntry entry;
        entry.rootName = (ara::getRootNameForCircleOfFifthsIndex (key.root)
                          + (ara::keySignatureUsesMinorThird (key) ? "m" : "")).toStdString();
        entry.keyName = ara::getNameForKeySignature (key).toStdString();
        // Times come from the tempo map at rebuild time; an update that affects only timing does
        // not rebuild them.
        entry.time = converter.getTimeForQuarter (key.position);
        entry.usesFlats = isFlatKey (entry.rootName) ? 1 : 0;
        keySignatures.push_back (std::move (entry));
    }

    notifyKeySignaturesChanged();
}

//==============================================================================
double SongDataModelAra::secondsToQuarters (double seconds) const
{
    // Without a context both conversions return 0 rather than passing the value through.
    if (musicalContext == nullptr)
        return 0.0;

    const ara::HostTempoEntryReader reader (musicalContext);
    return ara::TempoConverter (reader).getQuarterForTime (seconds);
}

double SongDataModelAra::quartersToSeconds (double quarters) const
{
    if (musicalContext == nullptr)
        return 0.0;

    const ara::HostTempoEntryReader reader (musicalContext);
    return ara::TempoConverter (reader).getTimeForQuarter (quarters);
}

ara::ARAMusicalContext* SongDataModelAra::getMusicalContext() const
{
    return musicalContext;
}

float SongDataModelAra::getGridLengthAt (double seconds, int) const
{
    if (musicalContext == nullptr)
        return 0.25f;

    const ara::HostTempoEntryReader tempo (musicalContext);
    const ara::HostBarSignatureReader bars (musicalContext);

    if (! tempo.isValid() || ! bars.isValid())
        return 0.25f;

    const ara::TempoConverter time (tempo);
    const ara::BarSignaturesConverter barConverter (bars);

    // The bar holding the time is measured in seconds and split into its grid cells: a 3/4 bar
    // lasting 1.5 s with a 0.25 grid has 12 cells, giving 0.125 s.
    const auto q = time.getQuarterForTime (seconds);
    const auto bar = barConverter.getBarIndexForQuarter (q);
    const auto barStart = time.getTimeForQuarter (barConverter.getQuarterForBarIndex (bar));
    const auto barEnd = time.getTimeForQuarter (barConverter.getQuarterForBarIndex (bar + 1));
    const auto& signature = barConverter.getBarSignatureForQuarter (q);

    return (float) ((barEnd - barStart) / getGridCellsInBar (signature.numerator, signature.denominator));
}

std::pair<double, double> SongDataModelAra::getBarRange (double start, double end) const
{
    if (musicalContext == nullptr)
        return { start, end };

    const ara::HostTempoEntryReader tempo (musicalContext);
    const ara::HostBarSignatureReader bars (musicalContext);

    if (! tempo.isValid() || ! bars.isValid())
        return { start, end };

    const ara::TempoConverter time (tempo);
    const ara::BarSignaturesConverter barConverter (bars);

    const auto firstBar = barConverter.getBarIndexForQuarter (time.getQuarterForTime (start));
    const auto lastBar = barConverter.getBarIndexForQuarter (time.getQuarterForTime (end));

    // The start is kept at or after 0 s; the end is the start of the bar after the one that holds
    // end.
    return { std::max (time.getTimeForQuarter (barConverter.getQuarterForBarIndex (firstBar)), 0.0),
             time.getTimeForQuarter (barConverter.getQuarterForBarIndex (lastBar + 1)) };
}

void SongDataModelAra::getBeatMarkers (double start, double end, bool barsOnly, bool wholeBars,
                                       std::vector<BeatMarker>& out) const
{
    out.clear();

    if (musicalContext == nullptr)
        return;

    if (wholeBars)
        std::tie (start, end) = getBarRange (start, end);

    const ara::HostTempoEntryReader tempo (musicalContext);
    const ara::HostBarSignatureReader bars (musicalContext);

    if (! tempo.isValid() || ! bars.isValid())
        return;

    const ara::TempoConverter time (tempo);
    const ara::BarSignaturesConverter barConverter (bars);

    // Ceiling and floor keep only whole beats that lie inside the range.
    const auto firstBeat = std::ceil (barConverter.getBeatForQuarter (time.getQuarterForTime (start)));
    const auto lastBeat = std::floor (barConverter.getBeatForQuarter (time.getQuarterForTime (end)));

    for (auto beat = firstBeat; beat <= lastBeat; beat += 1.0)
    {
        const auto index = barConverter.getBarSignatureIndexForBeat (beat);
        const auto& signature = barConverter.getBarSignature (index);
        const auto beatsIntoSignature = beat - barConverter.getBeatsBeforeBarSignature (index);
        // Example: a 6/8 signature at quarter 8, three beats into it, gives 8 + 3 * 4 / 8 = 9.5.
        const auto quarter = signature.position + beatsIntoSignature * 4.0 / signature.denominator;

        // Round before taking the remainder, so a beat a hair below a bar line still
        // counts as that bar's first beat.
        const auto numerator = (juce::int64) std::max (signature.numerator, 1);
        auto beatInBar = (juce::int64) std::llround (beatsIntoSignature) % numerator;

        // C++ remainders keep the sign, so a beat one before a signature gives -1 in 4/4, wrapped
        // to 3 and reported as beat 4.
        if (beatInBar < 0)
            beatInBar += numerator;

        if (barsOnly && beatInBar != 0)
            continue;

        // Bar and beat numbers are stored counting from 1.
        out.push_back ({ barConverter.getBarIndexForQuarter (quarter) + 1, time.getTimeForQuarter (quarter),
                         (int) beatInBar + 1, (int) numerator });
    }
}

// Returns the last entry in list order whose time is not after seconds; a time before every entry
// gets the first entry.
const KeySignatureEntry& SongDataModelAra::getKeySignatureAt (double seconds) const
{
    if (keySignatures.empty())
        return getDefaultKeySignature();

    for (auto it = keySignatures.rbegin(); it != keySignatures.rend(); ++it)
        if (it->time <= seconds)
            return *it;

    return keySignatures.front();
}

//==============================================================================
void SongDataModelAra::doUpdateMusicalContextContent (ara::ARAMusicalContext* context, ara::ARAContentUpdateScopes scopes)
{
    // Updates for any other context are ignored.
    if (context != musicalContext || musicalContext == nullptr)
        return;

    // The converters point into the cache, so it is rebuilt in place.
    if (scopes.affectTiming() && timelineCache != nullptr)
        rebuildTempoCache();

    if (scopes.affectHarmonies())
        rebuildKeySignatures();
}

void SongDataModelAra::willDestroyMusicalContext (ara::ARAMusicalContext* context)
{
    // Deselecting drops the cache, clears the conversions, resets the key list and notifies
    // listeners.
    if (context == musicalContext)
        selectMusicalContext (nullptr);
}

//==============================================================================
bool SongDataModelAra::writeMidiFile (const juce::File& file, juce::MidiMessageSequence& notes,
                                      double start, double end, const MidiExportOptions& options) const
{
    return WriteMidiWithMeta (file, notes, start, end, options);
}

bool SongDataModelAra::WriteMidiWithMeta (const juce::File& file, juce::MidiMessageSequence& notes,
                                          double start, double end, const MidiExportOptions& options) const
{
    using namespace MidiFileExport;

    if (musicalContext == nullptr)
    {
        logLine ("SongDataModelAra::WriteMidiWithMeta: No ARA musical context selected, cannot export MIDI.");
        return false;
    }

    try
    {
        const auto ticksPerQuarter = sanitiseTicksPerQuarter (options.ticksPerQuarter);
        const ara::HostTempoEntryReader tempo (musicalContext);
        const ara::TempoConverter time (tempo);
        const auto startQuarter = time.getQuarterForTime (start);

        std::vector<TimedSignature> signatures;
        const ara::HostBarSignatureReader bars (musicalContext);

        for (juce::int32 i = 0; i < bars.getEventCount(); ++i)
        {
            const auto& signature = bars.getDataForEvent (i);
            signatures.push_back ({ time.getTimeForQuarter (signature.position), signature.numerator, signature.denominator });
        }

        sortByTime (signatures);

        // Whole bars of the meter in force at 0 s put the export at its start bar.
        auto offset = 0.0;

        // Example: start bar 3 in 6/8 at 960 ticks per quarter gives 0.5 * 6 * 2 * 960 = 5760
        // ticks of offset.
        if (options.shiftToStartBar && options.startBar > 1)
        {
            // The meter is the last signature at or before 0 s after sorting, 4/4 when there is
            // none; a zero denominator counts as 4.
            TimedSignature meter { 0.0, 4, 4 };

            for (const auto& signature : signatures)
                if (signature.time <= 0.0)
                    meter = signature;

            const auto denominator = meter.denominator != 0 ? meter.denominator : 4;
            offset = clampTick ((double) roundHalfToEven (4.0 / denominator * meter.numerator
                                                          * (options.startBar - 1) * ticksPerQuarter));
        }

        const auto tickOf = [&] (double seconds)
        {
            // Example: start at quarter 8, a note at quarter 9.5, 960 ticks per quarter and no
            // offset gives 1440; times before the start clamp to tick 0.
            return clampTick (offset + (time.getQuarterForTime (seconds) - startQuarter) * ticksPerQuarter);
        };

        // The caller's note sequence is rewritten in place; from here its time stamps are ticks,
        // even if the export later fails.
        for (auto* holder : notes)
            holder->message.setTimeStamp (tickOf (holder->message.getTimeStamp()));

        juce::MidiMessageSequence conductor;
        const auto tempoChanges = TempoCache::makeTempoChanges (tempo.isValid() ? readTempoPoints (tempo) : std::vector<TempoPoint>());

        // With no tempo changes, one 120 bpm event is written at the offset so the file still
        // states a tempo.
        if (tempoChanges.empty())
            conductor.addEvent (makeTempoEvent (120.0, offset));
        else
            addEventsForRange (conductor, tempoChanges, start, end, offset, tickOf,
                               [] (const TempoChange& change, double tick) { return makeTempoEvent (change.bpm, tick); });

        if (signatures.empty())
            conductor.addEvent (makeTimeSignatureEvent (4, 4, offset));
        else
            addEventsForRange (conductor, signatures, start, end, offset, tickOf,
                               [] (const TimedSignature& s, double tick) { return makeTimeSignatureEvent (s.numerator, s.denominator, tick); });

        if (options.includeKeySignatures)
        {
            std::vector<TimedKey> keys;
            const ara::HostKeySignatureReader keyReader (musicalContext);

            for (juce::int32 i = 0; i < keyReader.getEventCount(); ++i)
            {
                const auto& key = keyReader.getDataForEvent (i);
                // The root is taken as a circle-of-fifths index and multiplied by 7 modulo 12: 1
                // gives 7, -1 gives -7 wrapped to 5.
                const auto pitchClass = (int) (((7 * (juce::int64) key.root) % 12 + 12) % 12);
                // Minor here means the major third is not used.
                const auto isMinor = key.intervals[4] == 0;
                keys.push_back ({ time.getTimeForQuarter (key.position), pitchClass, isMinor });
            }

            sortByTime (keys);
            addEventsForRange (conductor, keys, start, end, offset, tickOf,
                               [] (const TimedKey& k, double tick) { return makeKeySignatureEvent (k.pitchClass, k.isMinor, tick); });
        }

        // The target is replaced only when the whole file was written; false means it was left as
        // it was.
        return writeTwoTrackFile (file, conductor, notes, ticksPerQuarter);
    }
    catch (const std::exception& e)
    {
        // Anything a reader, converter or writer throws as a std::exception is logged and reported
        // as a failed export.
        logLine ("Exception in WriteMidiWithMeta: " + juce::String (e.what()));
        return false;
    }
}
