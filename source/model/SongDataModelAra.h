#pragma once

#include "model/SongDataModel.h"

#include "platform/ara/ARAListeners.h"

/** The song timeline of an ARA host: tempo, bars and keys of the musical context that the
    edited region sequence plays in, read through the host's content access.

    The model follows one context at a time, chosen by the editor view. Message thread
    only: the ARA notifications arrive there, and host content readers are made and
    released inside each call. Nothing here is real-time safe.
*/
class SongDataModelAra : public SongDataModel,
                         public ara::ARAMusicalContextListener
{
public:
    SongDataModelAra();
    ~SongDataModelAra() override;

    /** Follows a context, or none. Selecting the followed context again changes nothing. */
    void selectMusicalContext (ara::ARAMusicalContext* context);

    /** The cached tempo map of the followed context, or nullptr without one. */
    const TempoCache* getTempoCache() const noexcept { return timelineCache.get(); }

    //==============================================================================
    float getGridLengthAt (double seconds, int mode) const override;
    std::pair<double, double> getBarRange (double start, double end) const override;
    void getBeatMarkers (double start, double end, bool barsOnly, bool wholeBars,
                         std::vector<BeatMarker>& out) const override;
    const KeySignatureEntry& getKeySignatureAt (double seconds) const override;
    ara::ARAMusicalContext* getMusicalContext() const override;
    bool writeMidiFile (const juce::File& file, juce::MidiMessageSequence& notes,
                        double start, double end, const MidiExportOptions& options) const override;
    double secondsToQuarters (double seconds) const override;
    double quartersToSeconds (double quarters) const override;

    /** Writes the notes with the context's tempo, bar signatures and (optionally) keys;
        false, after one log line, without a context or when the file could not be written.
    */
    bool WriteMidiWithMeta (const juce::File& file, juce::MidiMessageSequence& notes,
                            double start, double end, const MidiExportOptions& options) const;

    //==============================================================================
    void doUpdateMusicalContextContent (ara::ARAMusicalContext* context, ara::ARAContentUpdateScopes scopes) override;
    void willDestroyMusicalContext (ara::ARAMusicalContext* context) override;

private:
    void rebuildTempoCache();
    void rebuildKeySignatures();

    ara::ARAMusicalContext* musicalContext = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongDataModelAra)
};
