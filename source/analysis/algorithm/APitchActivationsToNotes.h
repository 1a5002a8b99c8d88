#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "analysis/algorithm/DecoderParameters.h"
#include "analysis/notes/NoteEventList.h"

#include <cstdint>
#include <memory>

/** Turns the activation matrices of one analysis into note events.
    A decoder is used by one thread at a time; it only reads the matrices it holds.
*/
class APitchActivationsToNotes
{
public:
    virtual ~APitchActivationsToNotes() = default;

    /** Columns of the held onset matrix; 0 when none is held. */
    virtual std::int32_t getNumFrames() const = 0;

    /** Takes the "onset", "note" and "velocity" matrices from an activation map. */
    virtual void setActivations (const AAudioToPitch::ActivationMap& activations) = 0;

    virtual void reset() = 0;

    /** The parameter record, which callers may change before decoding. */
    virtual DecoderParameters& getParameters() = 0;

    /** Decodes the held matrices into a new, sorted list that the caller owns. */
    virtual std::shared_ptr<NoteEventList> decode() = 0;
};
