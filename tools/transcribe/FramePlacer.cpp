#include "FramePlacer.h"

#include <cmath>

namespace
{
// Timestamps converted to seconds differ by rounding where they are a frame apart.
constexpr double roundingSeconds = 1.0e-6;
} // namespace

FramePlacer::FramePlacer (double outputRate, std::optional<double> firstTimestamp)
    : rate (outputRate), expectedStart (firstTimestamp)
{
}

FramePlacer::Placement FramePlacer::place (std::optional<double> start, double duration, std::int64_t placedSamples)
{
    const auto here = (double) placedSamples / rate;
    const auto previousEnd = expectedStart;

    if (! start.has_value() || ! previousEnd.has_value())
    {
        expectedStart = start.has_value() ? *start + duration : previousEnd.value_or (0.0) + duration;
        return {};
    }

    const auto step = *start - *previousEnd;

    if (step > maxGapSeconds)
    {
        damagedTimestamps.push_back (here);
        expectedStart = *previousEnd + duration;
        return {};
    }

    // A frame stamped a little off (as Vorbis frames are where the block size changes) does
    // not move the time of those after it.
    if (std::abs (step) < duration - roundingSeconds)
    {
        expectedStart = *previousEnd + duration;
        return {};
    }

    expectedStart = *start + duration;

    if (step < 0.0)
    {
        newSegments.push_back (here);
        return { 0, true };
    }

    const auto silence = std::llround (step * rate);
    gaps.push_back ({ here, (double) (placedSamples + silence) / rate });
    return { silence, true };
}
