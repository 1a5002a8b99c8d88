/*
 * The silence test and peak normalisation share one search for the buffer's largest magnitude, so
 * both judge silence against the same silenceLevel.
 */
#include "analysis/algorithm/PeakNormalisation.h"

#include <algorithm>
#include <cmath>

namespace
{
float findPeak (const std::vector<float>& buffer)
{
    if (buffer.empty())
        return 0.0f;

    const auto [smallest, largest] = std::minmax_element (buffer.begin(), buffer.end());
    // The peak comes from the two extremes: for {-0.3, 0.2}, the most negative sample's magnitude
    // 0.3 is larger and wins.
    return std::abs (*smallest) > *largest ? std::abs (*smallest) : *largest;
}
} // namespace

bool isSilence (const std::vector<float>& buffer)
{
    return ! (findPeak (buffer) > silenceLevel);
}

bool normalisePeak (std::vector<float>& buffer)
{
    const auto peak = findPeak (buffer);

    if (! (peak > silenceLevel))
        return false;

    // The gain brings the peak to 1 / 1.05: a peak of 0.5 gets a gain of about 1.905 and ends at
    // 0.952.
    const auto gain = (float) (0.9523809523809523 / (double) peak);

    for (auto& sample : buffer)
        sample *= gain;

    return true;
}
