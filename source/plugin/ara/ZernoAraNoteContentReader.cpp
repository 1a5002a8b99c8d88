/*
 * Converts a record's detected notes into ARA note content, shifted into playback time and kept
 * only where they overlap the host's range.
 */
#include "plugin/ara/ZernoAraNoteContentReader.h"

#include <cmath>

ZernoAraNoteContentReader::ZernoAraNoteContentReader (std::shared_ptr<AAudioToPitch::OutputResults> record,
                                                      const ara::ARAContentTimeRange* range, double playbackOffset)
{
    if (record == nullptr || record->notes == nullptr)
        return;

    const NoteEventList& list = *record->notes;
    notes.reserve (list.byStart.size());

    for (const auto& note : list.byStart)
    {
        const auto start = note->startTime + playbackOffset;
        const auto end = note->endTime + playbackOffset;

        // This is a half-open overlap test. For range start 2 and duration 3, a note from 4.5 to 6
        // is kept, but one from 5 to 6 is dropped.
        if (range != nullptr && ! (end > range->start && start < range->start + range->duration))
            continue;

        ara::ARAContentNote content;
        // This is equal temperament with pitch 69 at 440 Hz, so pitch 81 gives 880 Hz.
        content.frequency = (float) (440.0 * std::pow (2.0, (note->pitch - 69) / 12.0));
        content.pitchNumber = note->pitch;
        content.volume = note->velocity;
        content.startPosition = start;
        content.attackDuration = 0.0;
        content.noteDuration = (double) (note->endTime - note->startTime);
        content.signalDuration = content.noteDuration;
        notes.push_back (content);
    }
}
