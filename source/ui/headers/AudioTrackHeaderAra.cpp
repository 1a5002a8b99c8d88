/*
 * Adapts the track header to an ARA region sequence. It takes its name from the sequence, reads
 * the name again on every getTrackName, and follows the host's property updates to relabel or
 * repaint. When the host destroys the sequence, the header drops its pointer and keeps the last
 * name it read, with grey as its colour.
 */
#include "ui/headers/AudioTrackHeaderAra.h"

AudioTrackHeaderAra::AudioTrackHeaderAra (PitchModel& model, ara::ARARegionSequence& sequence)
    : AudioTrackHeader (model, nameOf (sequence), juce::Colour (0xffadd8e6)), regionSequence (&sequence)
{
    // Replaces the base's "Track" label with the sequence name; the override is already in effect
    // because the base is fully constructed.
    setTrackLabel (getTrackName());
    regionSequence->addListener (this);
}

AudioTrackHeaderAra::~AudioTrackHeaderAra()
{
    if (regionSequence != nullptr)
        regionSequence->removeListener (this);
}

juce::String AudioTrackHeaderAra::nameOf (const ara::ARARegionSequence& sequence)
{
    return sequence.getName().value_or ("no name");
}

juce::String AudioTrackHeaderAra::getTitle()
{
    return getTrackName();
}

juce::String AudioTrackHeaderAra::getTrackName()
{
    // Each call refreshes the stored name from the sequence; after the sequence is gone, the last
    // name read stays.
    if (regionSequence != nullptr)
        trackName = nameOf (*regionSequence);

    return trackName;
}

juce::Colour AudioTrackHeaderAra::getTrackColour()
{
    if (regionSequence != nullptr && regionSequence->getColor().has_value())
        return regionSequence->getColor()->toColour();

    return juce::Colour (0xffd3d3d3);
}

void AudioTrackHeaderAra::willUpdateRegionSequenceProperties (ara::ARARegionSequence* sequence,
                                                              const ara::ARARegionSequenceProperties* newProperties)
{
    // Updates for other sequences, or with no properties, are ignored.
    if (sequence != regionSequence || newProperties == nullptr)
        return;

    // A field the host leaves out keeps its current value.
    if (newProperties->name.has_value() && *newProperties->name != sequence->getName())
        setTrackLabel (newProperties->name->value_or ("No track name"));

    // A colour change only needs a repaint, since getTrackColour reads the colour from the
    // sequence on demand.
    if (newProperties->color.has_value() && *newProperties->color != sequence->getColor())
        repaint();
}

void AudioTrackHeaderAra::willDestroyRegionSequence (ara::ARARegionSequence* sequence)
{
    // The workspace rebuilds its headers after the host's edit; until then the header
    // keeps the last name and must not reach the sequence.
    if (sequence != regionSequence)
        return;

    // The listener is removed before the pointer is cleared; later calls see null and use the
    // stored name and grey.
    regionSequence->removeListener (this);
    regionSequence = nullptr;
}
