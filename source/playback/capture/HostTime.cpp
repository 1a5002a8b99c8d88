#include "playback/capture/HostTime.h"

#include <cmath>

juce::Optional<double> getHostTimeSeconds (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    const auto reported = position.getTimeInSeconds();

    // JUCE 7.0.5's VST3 client clamps the project time at 0 (jmax (0, projectTimeSamples)),
    // so during a host's pre-roll or count-in the time reads 0 while the quarter position
    // stays below 0 and right. Before quarter 0 no tempo but the block's own can apply.
    if (reported.hasValue() && *reported <= 0.0)
    {
        if (const auto quarters = position.getPpqPosition(); quarters.hasValue() && *quarters < 0.0)
        {
            const auto bpm = position.getBpm().orFallback (120.0);
            return *quarters * 60.0 / (std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0);
        }
    }

    return reported;
}

std::optional<HostQuarters> getHostQuarters (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    const auto quarters = position.getPpqPosition();
    const auto bpm = position.getBpm();

    if (! quarters.hasValue() || ! bpm.hasValue() || ! std::isfinite (*quarters) || ! std::isfinite (*bpm) || *bpm <= 0.0)
        return {};

    HostQuarters result { *quarters, *bpm, {} };

    if (const auto points = position.getLoopPoints(); position.getIsLooping() && points.hasValue()
        && std::isfinite (points->ppqStart) && std::isfinite (points->ppqEnd) && points->ppqEnd > points->ppqStart)
    {
        result.loopEnd = points->ppqEnd;
        result.loopStart = points->ppqStart;
    }

    return result;
}
