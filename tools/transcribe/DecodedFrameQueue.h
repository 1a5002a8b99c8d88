#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Decoded float frames waiting to be read, in order from one frame of the stream on,
    one buffer per channel: what the tool's compressed readers decode ahead of a read.
*/
class DecodedFrameQueue
{
public:
    /** Empties the queue, which then starts at frame 0 with the given channels. */
    void reset (int channels);

    /** The first frame queued, or where the next one will be. */
    juce::int64 getStart() const noexcept { return start; }

    /** The frame after the last one queued. */
    juce::int64 getEnd() const noexcept { return start + getSize(); }

    /** Appends one frame's samples of every channel, from the given frame on. */
    template <typename SampleSource>
    void append (juce::int64 frames, SampleSource&& sampleOf)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            for (juce::int64 i = 0; i < frames; ++i)
                channels[c].push_back (sampleOf ((int) c, i));
    }

    void appendSilence (juce::int64 frames);

    /** Forgets the frames before the given one. */
    void dropBefore (juce::int64 frame);

    /** Writes frames from the given one on into float buffers, silence where none is queued. */
    void copyTo (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 firstFrame, int numFrames) const;

private:
    juce::int64 getSize() const noexcept { return channels.empty() ? 0 : (juce::int64) channels.front().size(); }

    std::vector<std::vector<float>> channels;
    juce::int64 start = 0;
};
