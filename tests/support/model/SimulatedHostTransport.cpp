/*
 * Simulates a host's transport. positionAt converts a sample index into the position a host
 * reports, and capture plays blocks through a TransportSnapshotFifo to gather the snapshots and
 * the time span they cover. Before sample zero, the count-in section sets tempo and meter; from
 * sample zero onwards, the song's sections are walked in order.
 */
#include "support/model/SimulatedHostTransport.h"

#include "playback/capture/TransportSnapshotFifo.h"

#include <cmath>

namespace testsupport
{
juce::AudioPlayHead::PositionInfo SimulatedHostTransport::positionAt (juce::int64 sample) const
{
    const auto seconds = (double) sample / sampleRate;
    auto section = countIn;
    auto ppq = seconds * countIn.bpm / 60.0;
    auto sectionQuarter = 0.0;

    // Negative samples keep the count-in tempo, with ppq below zero and bars counted from quarter
    // 0. For example, at ppq -1.5 in 4/4, the bar start is -4.
    if (sample >= 0)
    {
        // Each section runs from its first quarter at the time the sections before it took.
        auto sectionSeconds = 0.0;
        section = song.front();

        for (size_t i = 1; i < song.size(); ++i)
        {
            // With sections at quarter 0 (120 bpm) and quarter 8 (60 bpm), the second one starts
            // at 4 s, so 5 s gives ppq 9.
            const auto next = sectionSeconds + (song[i].fromQuarter - section.fromQuarter) * 60.0 / section.bpm;

            if (seconds < next)
                break;

            sectionSeconds = next;
            section = song[i];
        }

        ppq = section.fromQuarter + (seconds - sectionSeconds) * section.bpm / 60.0;
        sectionQuarter = section.fromQuarter;
    }

    const auto barQuarters = TransportSnapshotBars::quartersPerBar (section.numerator, section.denominator);
    auto barStart = sectionQuarter + std::floor ((ppq - sectionQuarter) / barQuarters) * barQuarters;

    if (barStarts == BarStarts::oneAhead)
        barStart += barQuarters;

    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying (true);
    position.setTimeInSamples (std::max (sample, (juce::int64) 0));
    position.setTimeInSeconds (std::max (seconds, 0.0));
    position.setPpqPosition (ppq);
    position.setPpqPositionOfLastBarStart (barStart);
    position.setBpm (section.bpm);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { section.numerator, section.denominator });
    return position;
}

SimulatedHostTransport::Capture SimulatedHostTransport::capture() const
{
    Capture result;
    TransportSnapshotFifo fifo;
    const auto end = (juce::int64) std::ceil (endSeconds * sampleRate);
    auto first = true;

    for (auto sample = startSample - preRollSamples; sample < end; sample += blockSize)
    {
        const auto snapshot = TransportSnapshotFifo::makeSnapshot (positionAt (sample), 0.0);
        const juce::Range<double> block { snapshot.timeSeconds, snapshot.timeSeconds + blockSize / sampleRate };
        // The first block sets the span on its own, so the default range does not widen it.
        result.span = first ? block : result.span.getUnionWith (block);
        first = false;
        fifo.push (snapshot);
    }

    fifo.drainInto (result.snapshots);
    return result;
}

} // namespace testsupport
