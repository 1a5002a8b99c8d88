#pragma once

#include "model/SongDataModel.h"
#include "model/TransportSnapshot.h"

/** From time on the tempo is bpm; quarters is the quarter-note position at time. */
struct TempoMapEntry
{
    double time = 0.0;
    double bpm = 120.0;
    double quarters = 0.0;

    bool operator== (const TempoMapEntry&) const = default;
};

/** From time on this time signature holds. */
struct MeterMapEntry
{
    double time = 0.0;
    int numerator = 4;
    int denominator = 4;

    bool operator== (const MeterMapEntry&) const = default;
};

/** One bar of the learnt timeline. */
struct BarGridEntry
{
    int index = 0;
    double start = 0.0;
    double end = 0.0;
    int numerator = 4;
    int denominator = 4;
    double bpm = 120.0;

    bool operator== (const BarGridEntry&) const = default;
};

/** The song timeline of a host without ARA, learnt from the transport snapshots recorded
    during captures: a tempo map, a meter map and a grid of bars.

    Message thread only: reads rebuild invalid maps and move the remembered lookup
    positions, so no method may run on another thread, and none is real-time safe.
*/
class SongModelNonAra : public SongDataModel
{
public:
    SongModelNonAra() = default;

    /** Merges the records of one capture into the timeline, rebuilds the maps and tells
        the listeners. The earlier records whose time lies in the capture's span (the host
        timeline it saw) go first, and a span that begins at or before time 0 also replaces
        every earlier record before time 0 (the count-in it played); of records within
        1e-6 s the later one wins. A record the timeline cannot place is dropped with one
        log line. An empty list changes nothing.
    */
    void addTransportSnapshots (const std::vector<TransportSnapshot>& records, juce::Range<double> span = {});

    /** Writes the model's block of the plug-in state. Returns false when the stream failed. */
    bool writeState (juce::OutputStream& out) const;

    /** Reads a block written by writeState. A damaged, truncated or unknown block returns
        false (after one log line) and leaves the model as it was; snapshots the timeline
        cannot place are skipped with one log line and the rest is read.
    */
    bool readState (juce::InputStream& in);

    //==============================================================================
    float getGridLengthAt (double seconds, int mode) const override;
    std::pair<double, double> getBarRange (double start, double end) const override;
    void getBeatMarkers (double start, double end, bool barsOnly, bool wholeBars,
                         std::vector<BeatMarker>& out) const override;
    const KeySignatureEntry& getKeySignatureAt (double seconds) const override;
    bool writeMidiFile (const juce::File& file, juce::MidiMessageSequence& notes,
                        double start, double end, const MidiExportOptions& options) const override;
    double secondsToQuarters (double seconds) const override;
    double quartersToSeconds (double quarters) const override;

    /** The file writeMidiFile writes, in memory: for a caller that has no folder to write
        it in (the file is rendered to standard output or a device). */
    juce::MidiFile makeMidiFile (juce::MidiMessageSequence& notes, double start) const;

    //==============================================================================
    const std::vector<TransportSnapshot>& getSnapshots() const noexcept { return snapshots; }
    const std::vector<TempoMapEntry>& getTempoMap() const;
    const std::vector<MeterMapEntry>& getMeterMap() const;
    const std::vector<BarGridEntry>& getBarGrid() const;
    int getTicksPerQuarter() const noexcept { return ticksPerQuarter; }

private:
    void invalidateMaps();
    void rebuildMapsAndNotify();

    void ensureTempoMap() const;
    void ensureMeterMap() const;
    void ensureBarGrid() const;

    double getTempoAt (double seconds) const;
    MeterMapEntry getMeterAt (double seconds) const;
    size_t findTempoIndex (double seconds, int& rememberedIndex) const;
    size_t findMeterIndex (double seconds) const;

    std::vector<TransportSnapshot> snapshots;

    mutable std::vector<TempoMapEntry> tempoMap;
    mutable bool tempoMapValid = false;
    mutable int tempoIndexForSeconds = -1;
    mutable int tempoIndexForTempo = -1;

    mutable std::vector<MeterMapEntry> meterMap;
    mutable bool meterMapValid = false;
    mutable int meterIndex = -1;

    mutable std::vector<BarGridEntry> barGrid;
    mutable bool barGridValid = false;

    std::vector<KeySignatureEntry> keySignatureList;
    KeySignatureEntry currentKey;
    int ticksPerQuarter = 960;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongModelNonAra)
};
