#pragma once

#include "platform/ara/ARARegionSequence.h"
#include "ui/headers/AudioTrackHeader.h"

/** The track header of a host region sequence: it shows the sequence's name and
    colour and follows the host's renames. Message thread.
*/
class AudioTrackHeaderAra : public AudioTrackHeader,
                            public ara::ARARegionSequenceListener
{
public:
    AudioTrackHeaderAra (PitchModel&, ara::ARARegionSequence&);
    ~AudioTrackHeaderAra() override;

    /** The sequence's name. */
    juce::String getTitle() override;

    /** The sequence's current name, or "no name"; stored as the track name. */
    juce::String getTrackName() override;

    /** The sequence's colour at full opacity, or light grey when it has none. */
    juce::Colour getTrackColour() override;

    void willUpdateRegionSequenceProperties (ara::ARARegionSequence*, const ara::ARARegionSequenceProperties* newProperties) override;
    void willDestroyRegionSequence (ara::ARARegionSequence*) override;

private:
    static juce::String nameOf (const ara::ARARegionSequence&);

    ara::ARARegionSequence* regionSequence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackHeaderAra)
};
