#pragma once

#include <cstdint>

/** The decoder's parameter record, with the values every decoder of this system is
    built with. Fields marked "not read" are carried for the note layer and saved settings.
*/
struct DecoderParameters
{
    std::int32_t minPitch = 21;          // lowest pitch of interest; -1 means modelLowestPitch; not read by decoding
    std::int32_t maxPitch = 108;         // highest pitch of interest; -1 means modelHighestPitch; not read by decoding
    bool reserved1 = false;
    bool pitchBends = false;             // the note layer draws pitch bends when set
    float onsetThreshold = 0.1f;         // a note starts where the onset value is greater
    float frameThreshold = 0.3f;         // a frame whose note value is smaller is silent
    float reserved2 = -2.0f;
    std::int32_t minNoteFrames = 2;      // shortest kept note, in frames
    std::int32_t endGapFrames = 1;       // a note may end after more than this many silent frames
    float timeOffset = 0.012f;           // seconds added to every start and end (half a frame)
    float reserved3 = 1.0f;
    std::int32_t reserved4 = 11;
    bool reserved5 = false;
    float reserved6 = 120.0f;
    std::int32_t modelLowestPitch = 21;  // MIDI pitch of row 0
    std::int32_t modelHighestPitch = 108; // MIDI pitch of the last row
};
