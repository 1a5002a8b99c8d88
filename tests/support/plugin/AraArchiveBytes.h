#pragma once

#include "plugin/state/PitchDataRecord.h"

#include "support/PlaybackFixtures.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace testara
{
/** An analysis of one note at the pitch, 1 s to 1.5 s, in a window of 0 s to 2 s. */
inline std::shared_ptr<AAudioToPitch::OutputResults> recordWithNote (int pitch)
{
    auto record = std::make_shared<AAudioToPitch::OutputResults>();
    record->notes = testplayback::makeNoteList ({ { 1.0f, 1.5f, pitch } });
    record->parkedNotes = std::make_shared<NoteEventList>();
    record->playbackEnd = record->sourceEnd = 2.0;
    return record;
}

/** A region entry of an archive: its key, its sequence's name and its one note's pitch. */
struct ArchivedRegion
{
    juce::String key, sequence;
    int pitch;
};

/** An ARA document archive as the plug-in writes it, of the given version: an optional
    document block (an empty group tree), then the claimed count of modifications and one
    modification ("modification-1" of "source-1") with these regions. */
inline juce::MemoryBlock archiveOf (int version, bool documentBlock, const std::vector<ArchivedRegion>& regions,
                                    juce::int64 claimedModifications = 1)
{
    juce::MemoryOutputStream out;
    out.writeInt (version);

    if (documentBlock)
    {
        if (version >= 5)
            out.writeInt (1);

        out.writeString (juce::ValueTree ("PitchViewer").toXmlString());
    }

    out.writeInt64 (claimedModifications);
    out.writeString ("modification-1");

    if (version >= 4)
        out.writeString ("source-1");

    out.writeInt ((int) regions.size());

    for (const auto& region : regions)
    {
        out.writeString ("region");
        out.writeString (region.key);
        out.writeString (region.sequence);
        writePitchDataRecord (out, recordWithNote (region.pitch));
    }

    return out.getMemoryBlock();
}
} // namespace testara
