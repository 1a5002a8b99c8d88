#include "InputWarnings.h"

#include <cmath>

namespace
{
// Named one by one up to this many; the rest are counted.
constexpr size_t maxNamed = 4;

// A length claimed within this of the frames' is the same: encoders' delay and padding.
constexpr double claimTolerance = 0.1;

juce::String seconds (double value)
{
    return juce::String (value, 2) + " s";
}

/** "a, b and c", or "a, b, c, d and 3 more". */
juce::String listOf (const juce::StringArray& items, const juce::String& more)
{
    juce::StringArray named;

    for (int i = 0; i < items.size() && (size_t) i < maxNamed; ++i)
        named.add (items[i]);

    const auto rest = items.size() - named.size();

    if (rest > 0)
        return named.joinIntoString (", ") + " and " + juce::String (rest) + " " + more;

    if (named.size() == 1)
        return named[0];

    return named.joinIntoString (", ", 0, named.size() - 1) + " and " + named[named.size() - 1];
}

juce::StringArray timesOf (const std::vector<double>& times)
{
    juce::StringArray items;

    for (const auto time : times)
        items.add (seconds (time));

    return items;
}
} // namespace

juce::StringArray describeWarnings (const PlacedAudioReport& report, const InputFacts& facts, const juce::String& name)
{
    juce::StringArray lines;

    if (facts.audioStreams > 1)
        lines.add (name + " holds " + juce::String (facts.audioStreams) + " audio streams: analysing stream "
                   + juce::String (facts.streamIndex) + ", the one ffmpeg takes");

    if (facts.laterDataChunk.has_value())
        lines.add (name + " holds a second data chunk at byte " + juce::String (*facts.laterDataChunk) + ", which is ignored: analysing the first");

    // Joined parts (or a chain's links) each had their own header: no one claim holds for the whole.
    const auto claimMissed = facts.claimedSeconds.has_value() && report.newSegments.empty() && ! report.formatChanged
                          && std::abs (*facts.claimedSeconds - facts.heldSeconds) > claimTolerance;

    if (claimMissed)
        lines.add ("the header of " + name + " claims " + seconds (*facts.claimedSeconds) + " of audio, the file holds "
                   + seconds (facts.heldSeconds) + ": analysing those");

    if (! report.gaps.empty())
    {
        juce::StringArray spans;

        for (const auto& gap : report.gaps)
            spans.add ("from " + seconds (gap.start) + " to " + seconds (gap.end));

        const auto one = report.gaps.size() == 1;
        lines.add (name + " is damaged " + listOf (spans, "more spans") + ": analysing " + (one ? "that span" : "those spans")
                   + " as silence and the rest at its times");
    }

    // Data that ends a file cut short is the cut the claim names.
    auto losses = timesOf (report.losses);

    if (report.lossAtEnd && ! (claimMissed && *facts.claimedSeconds > facts.heldSeconds))
        losses.add ("its end");

    if (! losses.isEmpty())
        lines.add (name + " holds data that cannot be decoded at " + listOf (losses, "more places")
                   + ": analysing the audio before and after it");

    if (! report.damagedTimestamps.empty())
        lines.add (name + " has frames whose timestamps are damaged at " + listOf (timesOf (report.damagedTimestamps), "more places")
                   + ": analysing each where the frame before it ends");

    if (! facts.chained && ! report.newSegments.empty())
        lines.add (name + " starts again from its beginning at " + listOf (timesOf (report.newSegments), "more places")
                   + ", as files joined one after another do: analysing each part after the one before");

    return lines;
}
