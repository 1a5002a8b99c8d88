#include "analysis/algorithm/PeakNormalisation.h"

#include <algorithm>
#include <cmath>

void normalisePeak (std::vector<float>& buffer)
{
    if (buffer.empty())
        return;

    const auto [smallest, largest] = std::minmax_element (buffer.begin(), buffer.end());
    const auto peak = std::abs (*smallest) > *largest ? std::abs (*smallest) : *largest;

    if (! (peak > 0.0f))
        return;

    const auto gain = (float) (0.9523809523809523 / (double) peak);

    for (auto& sample : buffer)
        sample *= gain;
}
