#pragma once

#include "analysis/algorithm/NoteLatency.h"
#include "analysis/notes/AAudioToPitch.h"

#include <memory>

/** What a collector stores of a storable note result: only the "note" activation matrix
    (shared), the tuning values and a copy of the notes moved 48 ms earlier (clamped at 0),
    since the analysis put 768 zero samples at 16 kHz before the audio. The window and the
    colour are the caller's. Message thread.
*/
inline std::shared_ptr<AAudioToPitch::OutputResults> makeStoredNoteRecord (const AAudioToPitch::OutputResults& result)
{
    constexpr float latencySeconds = 0.048f;

    auto record = std::make_shared<AAudioToPitch::OutputResults>();

    if (const auto note = result.activations.find ("note"); note != result.activations.end())
        record->activations["note"] = note->second;

    record->referenceHz = result.referenceHz;
    record->centsOffset = result.centsOffset;
    record->notes = std::make_shared<NoteEventList>();

    if (result.notes != nullptr)
    {
        for (const auto& note : result.notes->byStart)
            record->notes->insert (std::make_unique<NoteEvent> (*note));

        moveNotesEarlier (*record->notes, latencySeconds);
    }

    return record;
}
