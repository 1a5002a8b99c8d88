#pragma once

#include "model/MidiExportOptions.h"
#include "model/SnappingInterface.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ara
{
class ARAMusicalContext;
}

class TempoCache;

/** One key signature of the song. */
struct KeySignatureEntry
{
    double time = 0.0;                  ///< start in seconds
    std::string rootName = "C";         ///< root note, followed by "m" for a minor key ("Bb", "Bbm")
    std::string keyName = "C Ionion";   ///< display name
    int usesFlats = 0;                  ///< 1 when the key is spelled with flats

    bool operator== (const KeySignatureEntry&) const = default;
};

/** One beat of the bar/beat grid. */
struct BeatMarker
{
    int barIndex = 0;       ///< number of the bar the beat belongs to
    double time = 0.0;      ///< time of the beat in seconds
    int beatNumber = 1;     ///< beat within its bar, from 1
    int beatsInBar = 4;     ///< number of beats of that bar

    bool operator== (const BeatMarker&) const = default;
};

/** The song timeline every editor component works against: conversions between seconds
    and quarter notes, bars and beats, key signatures, snapping and MIDI file export.

    The two concrete forms are SongModelNonAra (learnt from the captured host transport)
    and SongDataModelAra (read from the host's musical context). Everything here runs on
    the message thread; the model has no lock and nothing in it is real-time safe.
*/
class SongDataModel : public SnappingInterface
{
public:
    /** Told about changes of the model, synchronously, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The tempo, meter or bar maps were rebuilt, or another musical context was selected. */
        virtual void songTimelineChanged() {}

        /** The snap grid changed. */
        virtual void songDataChanged() {}

        /** The key-signature list was rebuilt. */
        virtual void keySignaturesChanged() {}
    };

    SongDataModel();
    ~SongDataModel() override;

    //==============================================================================
    int getSnapMode() const override;
    int resolveSnapMode (int requestedMode) const override;
    float snap (double seconds, int mode) const override;
    void setSnapMode (int mode) override;
    int getGridDivisionsPerBar (int beatsPerBar, int mode) const override;
    float getGridLengthAt (double seconds, int mode) const override;
    double adjustTime (double seconds) const override;
    bool isSnapEnabled() const override;
    void setSnapEnabled (bool shouldBeEnabled) override;
    float getDefaultTempo() const override;

    /** Widens a range in seconds to whole bars. */
    virtual std::pair<double, double> getBarRange (double start, double end) const = 0;

    /** Clears out and fills it with the beats of the bars in the range; with barsOnly only
        the first beat of each bar, with wholeBars the range is first widened to whole bars.
    */
    virtual void getBeatMarkers (double start, double end, bool barsOnly, bool wholeBars,
                                 std::vector<BeatMarker>& out) const = 0;

    /** The key signature in force at a time. */
    virtual const KeySignatureEntry& getKeySignatureAt (double seconds) const = 0;

    /** The host's musical context this model follows, or nullptr. */
    virtual ara::ARAMusicalContext* getMusicalContext() const;

    /** Writes the notes (time stamps in seconds, turned into ticks in place) as a format-1
        Standard MIDI File with a conductor track. The file at the target is replaced only
        when the whole file was written; returns false (and logs) when nothing was written.
        The notes are the note-ons matched with their note-offs; the file holds them made
        playable (MidiFileExport::makeNotesTrack).
    */
    virtual bool writeMidiFile (const juce::File& file, juce::MidiMessageSequence& notes,
                                double start, double end, const MidiExportOptions& options) const = 0;

    virtual double secondsToQuarters (double seconds) const = 0;
    virtual double quartersToSeconds (double quarters) const = 0;

    //==============================================================================
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Stores the editor's snap-grid choice (length in quarter notes, or none) and tells
        the listeners through songDataChanged.
    */
    void setSnapGrid (const juce::String& name, std::optional<double> lengthInQuarters, bool flag);

    //==============================================================================
    std::vector<KeySignatureEntry> keySignatures { KeySignatureEntry() };

    int snapRounding = 0;           ///< 0 nearest, 1 down, 2 up
    double snapStrength = 1.0;      ///< fraction of the way from the time to the grid point
    double snapGridOffset = 0.0;    ///< grid offset in quarter notes
    double snapSwing = 0.0;         ///< 0 (none) to 1
    double snapSwingPeriod = 0.5;   ///< in quarter notes
    bool snapEnabled = true;        ///< read by the callers, not by snap
    int snapMode = 8;
    juce::String snapGridName;
    std::optional<double> snapGridLength;   ///< one grid step in quarter notes; none means no grid
    bool snapGridFlag = false;

protected:
    /** The default key signature, for lookups in an empty list. */
    static const KeySignatureEntry& getDefaultKeySignature();

    void notifySongTimelineChanged();
    void notifyKeySignaturesChanged();

    /** The grid length when one is set that can be snapped to. */
    std::optional<double> getUsableGridLength() const;

    /** The grid cells of a bar of the given time signature: the bar's length in quarter
        notes over the grid length, at least 1 (a whole bar without a grid). Counting in
        quarter notes of the real bar length keeps x/8 and x/2 bars right and never gives
        0 cells for a grid longer than the bar.
    */
    int getGridCellsInBar (int numerator, int denominator) const;

    std::unique_ptr<TempoCache> timelineCache;
    std::function<double (double)> toQuarters;
    std::function<double (double)> toSeconds;
    juce::ListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongDataModel)
};
