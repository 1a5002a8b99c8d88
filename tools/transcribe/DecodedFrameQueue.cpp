/*
 * Keeps decoded samples per channel, with start as the stream frame of the first one held.
 * dropBefore trims the front and advances start, and copyTo serves any frame range, with silence
 * where nothing is held.
 */
#include "DecodedFrameQueue.h"

#include <algorithm>

void DecodedFrameQueue::reset (int numChannels)
{
    channels.assign ((size_t) numChannels, {});
    start = 0;
}

void DecodedFrameQueue::appendSilence (juce::int64 frames)
{
    for (auto& channel : channels)
        channel.insert (channel.end(), (size_t) std::max<juce::int64> (0, frames), 0.0f);
}

void DecodedFrameQueue::dropBefore (juce::int64 frame)
{
    // The drop is clamped to what is held: with start 100 and 50 frames, frame 90 drops none, and
    // frame 200 drops all 50 and moves start to 150.
    const auto dropped = std::clamp (frame - start, (juce::int64) 0, getSize());

    for (auto& channel : channels)
        channel.erase (channel.begin(), channel.begin() + (std::ptrdiff_t) dropped);

    start += dropped;
}

void DecodedFrameQueue::copyTo (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 firstFrame,
                                int numFrames) const
{
    // skip counts the requested frames before the queue and copied counts the held frames after
    // them: with start 100, end 150, firstFrame 90 and numFrames 100, skip is 10 and copied is 50,
    // so output frames 10 to 59 are copied and the rest stay silent.
    const auto skip = std::clamp<juce::int64> (start - firstFrame, 0, numFrames);
    const auto copied = std::clamp<juce::int64> (getEnd() - (firstFrame + skip), 0, numFrames - skip);

    for (int c = 0; c < std::min (numDestChannels, (int) channels.size()); ++c)
    {
        if (destChannels[c] == nullptr)
            continue;

        auto* out = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
        std::fill (out, out + numFrames, 0.0f);

        const auto from = channels[(size_t) c].begin() + (std::ptrdiff_t) (firstFrame + skip - start);
        std::copy (from, from + (std::ptrdiff_t) copied, out + skip);
    }
}
