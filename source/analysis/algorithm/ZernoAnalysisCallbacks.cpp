#include "analysis/algorithm/ZernoAnalysisCallbacks.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool ZernoAnalysisCallbacks::readMonoSamples (juce::int64 startSample, juce::int64 numSamples,
                                              int numChannels, std::vector<float>& out)
{
    if (numSamples <= 0)
    {
        out.clear();
        return true;
    }

    out.assign ((size_t) numSamples, 0.0f);

    const auto channelCount = (size_t) std::max (0, numChannels);
    std::vector<std::vector<float>> scratch (channelCount, std::vector<float> (readBlockSize, 0.0f));
    std::vector<float*> channelPointers;
    channelPointers.reserve (channelCount);

    for (auto& channel : scratch)
        channelPointers.push_back (channel.data());

    for (juce::int64 offset = 0; offset < numSamples;)
    {
        const auto blockLength = std::min<juce::int64> (numSamples - offset, readBlockSize);

        if (! readSamples (startSample + offset, blockLength, channelPointers.data()))
        {
            // Nothing from the failing block on is trusted: the caller gets silence and false.
            std::fill (out.begin() + (std::ptrdiff_t) offset, out.end(), 0.0f);
            return false;
        }

        auto* destination = out.data() + offset;

        // One NaN or infinity would spread through every later step of the analysis. The sum
        // is taken in double and held within the float range, so that finite channels near
        // the range's end cannot add up to an infinity.
        for (juce::int64 frame = 0; frame < blockLength; ++frame)
        {
            double sum = 0.0;

            for (const auto& channel : scratch)
            {
                const auto sample = channel[(size_t) frame];

                if (std::isfinite (sample))
                    sum += sample;
                else
                    ++nonFiniteSamples;
            }

            constexpr auto largest = (double) std::numeric_limits<float>::max();
            destination[frame] = (float) std::clamp (sum, -largest, largest);
        }

        offset += blockLength;
    }

    return true;
}
