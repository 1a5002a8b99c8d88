#pragma once

#include "model/TransportSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** Carries transport snapshots from the audio thread to the message thread during a
    capture: a fixed ring of records (no allocation on the audio thread) with the change
    test that keeps it to one record per tempo, time-signature or bar change.

    One producer (the audio thread) and one consumer (the message thread). A reset never
    touches the producer's write position: it discards what waits as the consumer and starts
    a new generation, which the audio thread notices before its next push. Records pushed
    for an earlier generation are never handed out.
*/
class TransportSnapshotFifo
{
public:
    static constexpr int capacity = 200;

    TransportSnapshotFifo() = default;

    /** Builds a record from the host's position, each field from the host only when the
        host gives it; the time is the block's host time (getHostTimeSeconds), and
        fallbackSeconds stands in for a missing one. A bar number
        the host does not give counts bars of numerator x 4 / denominator quarter notes
        from the last bar start. Real-time safe.
    */
    static TransportSnapshot makeSnapshot (const juce::AudioPlayHead::PositionInfo& position, double fallbackSeconds) noexcept;

    /** Offers a record. It is queued when it is the first of this generation, or when the
        tempo moved by more than 0.01 bpm, the time signature changed or a new bar started
        since the last queued record. A full ring drops it without making it the last
        record, so it is offered again with the next push. Returns whether it was queued.
        Audio thread; real-time safe.
    */
    bool push (const TransportSnapshot& snapshot) noexcept;

    /** Appends the waiting records of the current generation in the order they were
        pushed. Message thread.
    */
    void drainInto (std::vector<TransportSnapshot>& destination);

    /** Drops the waiting records and makes the next push start afresh (its record is
        always queued). Message thread.
    */
    void reset() noexcept;

    /** Records waiting to be drained. Any thread. */
    int getNumWaiting() const noexcept { return fifo.getNumReady(); }

private:
    struct Slot
    {
        juce::uint32 generation = 0;
        TransportSnapshot snapshot;
    };

    static bool sameTransport (const TransportSnapshot& a, const TransportSnapshot& b) noexcept;

    juce::AbstractFifo fifo { capacity };
    std::array<Slot, capacity> slots {};
    std::atomic<juce::uint32> generation { 1 };

    // Audio thread only.
    juce::uint32 producerGeneration = 0;
    bool haveLastSnapshot = false;
    TransportSnapshot lastSnapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportSnapshotFifo)
};
