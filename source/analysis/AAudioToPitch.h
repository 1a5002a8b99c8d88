#pragma once

#include "analysis/Block2d.h"
#include "analysis/NoteEventList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

/** A note model's audio-to-pitch processor: the description of its framing, and the
    record of one analysis result.
*/
class AAudioToPitch
{
public:
    /** The model's activation matrices by output name ("onset", "velocity", "note"). */
    using ActivationMap = std::map<std::string, std::shared_ptr<Block2d<float>>>;

    /** One analysis result, which after collection is the layer record of one region or
        captured clip. Held by shared pointer; the producing task, the pitch model, the note
        layer and the state writers may hold it at once. Matrices are shared between
        records of the same analysis and only read once filled; the note lists are each
        record's own. Changed on the message thread once it is stored in the pitch model.
    */
    struct OutputResults
    {
        ActivationMap activations;

        /** The notes shown: decoded notes that pass threshold and lie in the window. */
        std::shared_ptr<NoteEventList> notes;

        /** The notes the sensitivity filter holds back; created by the first filtering. */
        std::shared_ptr<NoteEventList> parkedNotes;

        float threshold = 0.1f;     // strength threshold last applied by the filter
        double playbackStart = 0.0; // region on the song timeline, seconds
        double playbackEnd = 0.0;
        double sourceStart = 0.0;   // region within its source audio, seconds
        double sourceEnd = 0.0;
        float referenceHz = 0.0f;   // estimated A4; 0 when no estimate ran
        std::int32_t centsOffset = 0; // tuning deviation corrected before the model ran
        std::int32_t colour = -1;   // ARGB; -1 means none set
    };

    virtual ~AAudioToPitch() = default;
};
