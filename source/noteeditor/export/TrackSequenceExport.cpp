/*
 * Collects the notes of every layer in a track's group into one MIDI sequence in song seconds.
 * buildTrackSequence adds the optional name event, and addNotesToSequence appends each layer's
 * notes, shifted by the layer's playback offset and cut to the range. The sequence is then sorted
 * once.
 */
#include "noteeditor/export/TrackSequenceExport.h"

#include "analysis/pitchmodel/PitchModel.h"

namespace TrackSequenceExport
{
std::shared_ptr<juce::MidiMessageSequence> buildTrackSequence (const PitchModel& pitchModel, const juce::String& trackName,
                                                               double rangeStart, double rangeEnd,
                                                               const juce::String& sequenceName)
{
    auto sequence = std::make_shared<juce::MidiMessageSequence>();

    if (sequenceName.isNotEmpty())
        sequence->addEvent (juce::MidiMessage::textMetaEvent (3, sequenceName).withTimeStamp (rangeStart));

    // Layers without a result or without notes are skipped. The offset moves source times to song
    // times: a region that plays from 30 s with a source starting at 5 s shifts its notes by 25 s.
    for (const auto& key : pitchModel.getGroupLayerKeys (trackName))
        if (const auto result = pitchModel.getLayer (key); result != nullptr && result->notes != nullptr)
            addNotesToSequence (*sequence, *result->notes, rangeStart, rangeEnd, result->playbackStart - result->sourceStart);

    // The notes came paired; the framework's pairing would cut overlapping notes of one
    // pitch here, before the file writer merges them, and leave their note-offs unmatched.
    sequence->sort();
    return sequence;
}

void addNotesToSequence (juce::MidiMessageSequence& sequence, const NoteEventList& notes,
                         double rangeStart, double rangeEnd, double timeOffset)
{
    for (const auto& note : notes.byStart)
    {
        const auto start = note->startTime + timeOffset;
        const auto end = note->endTime + timeOffset;

        // A note that ends exactly at rangeStart is kept and becomes zero length there.
        if (start >= rangeEnd || end < rangeStart || note->pitch < 0 || note->pitch > 127)
            continue;

        // A note from 8 to 12 s in a 10..20 s range is written from 10 to 12 s.
        const auto on = juce::jlimit (rangeStart, rangeEnd, start);
        const auto off = std::min (end, rangeEnd);
        // Velocity 0.8 gives 102; anything that rounds to 0 is raised to 1.
        const auto velocity = juce::jlimit (1, 127, juce::roundToInt (note->loadVelocity() * 127.0f));

        auto* noteOn = sequence.addEvent (juce::MidiMessage::noteOn (1, note->pitch, (juce::uint8) velocity).withTimeStamp (on));
        // Linking each pair here keeps overlapping notes of one pitch matched to their own ends.
        noteOn->noteOffObject = sequence.addEvent (juce::MidiMessage::noteOff (1, note->pitch, (juce::uint8) 0).withTimeStamp (off));
    }
}
} // namespace TrackSequenceExport
