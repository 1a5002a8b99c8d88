/*
 * Builds transport records from the host's position and carries them through a single-producer,
 * single-consumer ring. Each slot is stamped with the generation current when it was pushed, so
 * drainInto hands out only records of the present generation. push compares a record only with the
 * last one queued in its own generation. reset bumps the generation and discards the waiting
 * records from the consumer's side.
 */
#include "playback/capture/TransportSnapshotFifo.h"

#include "playback/capture/HostTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

TransportSnapshot TransportSnapshotFifo::makeSnapshot (const juce::AudioPlayHead::PositionInfo& position,
                                                       double fallbackSeconds) noexcept
{
    TransportSnapshot snapshot;
    // A missing host time takes fallbackSeconds; getHostTimeSeconds may give a time below 0 read
    // from the quarters during a pre-roll.
    snapshot.timeSeconds = getHostTimeSeconds (position).orFallback (fallbackSeconds);
    snapshot.timeSamples = position.getTimeInSamples().orFallback (0);
    snapshot.ppqPosition = position.getPpqPosition().orFallback (0.0);
    snapshot.ppqLastBarStart = position.getPpqPositionOfLastBarStart().orFallback (0.0);
    snapshot.bpm = position.getBpm().orFallback (120.0);

    // A signature with a part below 1 cannot divide a bar: it counts as not given.
    if (const auto signature = position.getTimeSignature();
        signature.hasValue() && signature->numerator >= 1 && signature->denominator >= 1)
    {
        snapshot.numerator = signature->numerator;
        snapshot.denominator = signature->denominator;
    }

    if (const auto bars = position.getBarCount())
    {
        // The host's 64-bit count is pinned to int's range, so a count above INT_MAX is stored as
        // INT_MAX rather than wrapping.
        snapshot.barNumber = (int) std::clamp<std::int64_t> (*bars, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max());
    }
    else
    {
        snapshot.barNumber = TransportSnapshotBars::barNumberAt (snapshot.ppqLastBarStart, snapshot.numerator,
                                                                 snapshot.denominator);
    }

    return snapshot;
}

bool TransportSnapshotFifo::sameTransport (const TransportSnapshot& a, const TransportSnapshot& b) noexcept
{
    // The position itself is not compared. Records within one bar at the same tempo and signature
    // count as the same, while a new bar moves ppqLastBarStart past the 1e-6 tolerance and so
    // counts as a change.
    return std::abs (a.bpm - b.bpm) <= 0.01
        && a.numerator == b.numerator
        && a.denominator == b.denominator
        && std::abs (a.ppqLastBarStart - b.ppqLastBarStart) <= 0.000001;
}

bool TransportSnapshotFifo::push (const TransportSnapshot& snapshot) noexcept
{
    const auto current = generation.load();

    // The first push after a reset sees the new generation and forgets the last record, so its
    // record is always queued.
    if (current != producerGeneration)
    {
        producerGeneration = current;
        haveLastSnapshot = false;
    }

    if (haveLastSnapshot && sameTransport (snapshot, lastSnapshot))
        return false;

    // Returning before lastSnapshot is updated keeps the next push compared with the last record
    // actually queued.
    if (fifo.getFreeSpace() < 1)
        return false;

    const auto scope = fifo.write (1);
    slots[(size_t) scope.startIndex1] = { current, snapshot };

    lastSnapshot = snapshot;
    haveLastSnapshot = true;
    return true;
}

void TransportSnapshotFifo::drainInto (std::vector<TransportSnapshot>& destination)
{
    const auto current = generation.load();

    while (fifo.getNumReady() > 0)
    {
        // The loop reads again because the producer may push more while this batch is read.
        const auto scope = fifo.read (fifo.getNumReady());

        scope.forEach ([&] (int index)
        {
            if (slots[(size_t) index].generation == current)
                destination.push_back (slots[(size_t) index].snapshot);
        });
    }
}

void TransportSnapshotFifo::reset() noexcept
{
    ++generation;
    // Records pushed later with the old stamp are still skipped by drainInto's check.
    fifo.finishedRead (fifo.getNumReady());
}
