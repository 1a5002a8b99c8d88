#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** One note of a layer: where it lies in the layer's source audio, its MIDI pitch,
    its velocity and the onset strength that the sensitivity filter tests.

    A plain record: copying it copies every field, the pitch bends included.
    Inside a NoteEventList, startTime, endTime and pitch are the keys of the list's
    orders; change them only as NoteEventList describes.
*/
struct NoteEvent
{
    /** Reads the velocity with a relaxed atomic access.
        Any thread, real-time safe: the audio thread reads the velocity of a shared
        list's event while the message thread may change it without the list's lock.
    */
    float loadVelocity() const noexcept
    {
        return std::atomic_ref<float> (const_cast<float&> (velocity)).load (std::memory_order_relaxed);
    }

    /** Writes the velocity with a relaxed atomic access; see loadVelocity().
        Message thread for events of a shared list.
    */
    void storeVelocity (float newVelocity) noexcept
    {
        std::atomic_ref<float> (velocity).store (newVelocity, std::memory_order_relaxed);
    }

    std::int32_t startFrame = 0;        // analysis frame of the onset; 0 for edited or restored notes
    std::int32_t endFrame = 0;          // startFrame plus the length in frames
    std::int32_t pitch = 0;             // MIDI note number
    float velocity = 0.0f;              // 0 to 1
    std::vector<std::int8_t> pitchBends; // thirds of a semitone; empty in every note this system makes
    float startTime = 0.0f;             // seconds of the layer's source audio
    float endTime = 0.0f;
    std::array<std::uint8_t, 3> flags {}; // copied with the note, otherwise unused
    float strength = 1.0f;              // onset strength compared with the sensitivity threshold
};
