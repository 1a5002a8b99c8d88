/*
 * Tests readMonoSamples on RecordingAnalysisCallbacks, which reads its source buffer and logs each
 * read in events and readCalls. The read runs in blocks of at most 8,192 frames and sums channels
 * plainly into a resized output. If a block fails, the rest of the output is zeroed and the call
 * returns false. A zero count clears the output without reading. Non-finite samples read as 0 and
 * are counted, and sums that overflow are held to the float range.
 */
#include "support/analysis/RecordingAnalysisCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace
{
// Samples run 0.001, 0.002 … 1.0 and repeat every 1,000 frames, the same in every channel. None is
// zero, so a zero in the output can only come from silencing.
juce::AudioBuffer<float> rampSource (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (float) ((i % 1000) + 1) * 0.001f);

    return buffer;
}
} // namespace

TEST (ReadMonoSamples, SumsChannelsInBlocksOf8192)
{
    constexpr int frames = 20000;
    RecordingAnalysisCallbacks callbacks (rampSource (2, frames));
    std::vector<float> mono;

    ASSERT_TRUE (callbacks.readMonoSamples (0, frames, 2, mono));

    ASSERT_EQ (mono.size(), (size_t) frames);
    // Two identical channels read as twice the amplitude of one: a plain sum, not a mean.
    for (int i = 0; i < frames; i += 997)
        EXPECT_FLOAT_EQ (mono[(size_t) i], 2.0f * callbacks.source.getSample (0, i)) << i;

    // 20,000 frames split as 8,192 + 8,192 + 3,616, each block starting where the last ended.
    EXPECT_EQ (callbacks.events, (std::vector<std::string> { "read 0 8192", "read 8192 8192", "read 16384 3616" }));
}

TEST (ReadMonoSamples, ReadsFromAnOffset)
{
    RecordingAnalysisCallbacks callbacks (rampSource (1, 10000));
    std::vector<float> mono;

    ASSERT_TRUE (callbacks.readMonoSamples (500, 100, 1, mono));

    ASSERT_EQ (mono.size(), 100u);
    EXPECT_FLOAT_EQ (mono.front(), callbacks.source.getSample (0, 500));
    EXPECT_FLOAT_EQ (mono.back(), callbacks.source.getSample (0, 599));
}

TEST (ReadMonoSamples, AFailedBlockSilencesTheRestAndAnswersFalse)
{
    constexpr int frames = 4 * 8192;
    RecordingAnalysisCallbacks callbacks (rampSource (2, frames));
    // Frame 16,394 lies inside the third block (from 16,384), so the first two blocks read and the
    // third fails.
    callbacks.failFromFrame = 2 * 8192 + 10;
    // The output is prefilled with ones of the wrong size, so it has to be resized and
    // overwritten.
    std::vector<float> mono (7, 1.0f);

    EXPECT_FALSE (callbacks.readMonoSamples (0, frames, 2, mono));

    ASSERT_EQ (mono.size(), (size_t) frames);
    EXPECT_EQ (callbacks.readCalls, 3);

    for (int i = 0; i < 2 * 8192; i += 811)
        EXPECT_FLOAT_EQ (mono[(size_t) i], 2.0f * callbacks.source.getSample (0, i)) << i;

    // Every frame of the failed block is zero, including those before failFromFrame.
    for (size_t i = 2 * 8192; i < mono.size(); ++i)
        ASSERT_EQ (mono[i], 0.0f) << i;
}

TEST (ReadMonoSamples, ZeroCountGivesAnEmptyBufferWithoutReading)
{
    RecordingAnalysisCallbacks callbacks (rampSource (2, 100));
    // The ones must be cleared even though nothing is read.
    std::vector<float> mono (5, 1.0f);

    EXPECT_TRUE (callbacks.readMonoSamples (0, 0, 2, mono));

    EXPECT_TRUE (mono.empty());
    EXPECT_EQ (callbacks.readCalls, 0);
}

TEST (ReadMonoSamples, NonFiniteSamplesReadAsSilenceAndAreCounted)
{
    constexpr int frames = 3 * 8192;
    auto source = rampSource (2, frames);

    // Frame, channel, value: in both channels of one frame, and across block boundaries.
    const std::tuple<int, int, float> bad[] = {
        { 10, 0, std::numeric_limits<float>::quiet_NaN() },
        { 8191, 1, std::numeric_limits<float>::infinity() },
        { 8192, 0, -std::numeric_limits<float>::infinity() },
        { 20000, 0, std::numeric_limits<float>::quiet_NaN() },
        { 20000, 1, std::numeric_limits<float>::quiet_NaN() },
    };

    // Frames 8,191 and 8,192 sit on either side of the first block boundary. Frame 20,000 is bad
    // in both channels, so it should read as 0.
    for (const auto& [frame, channel, value] : bad)
        source.setSample (channel, frame, value);

    RecordingAnalysisCallbacks callbacks (source);
    std::vector<float> mono;

    ASSERT_TRUE (callbacks.readMonoSamples (0, frames, 2, mono));

    // One count per bad sample, not per frame: five, though frame 20,000 holds two.
    EXPECT_EQ (callbacks.getNonFiniteSampleCount(), 5);

    for (const auto& [frame, channel, value] : bad)
    {
        const auto other = callbacks.source.getSample (1 - channel, frame);
        // The bad channel adds nothing, so the mono sample equals the other channel, or 0 when
        // that one is bad too.
        EXPECT_FLOAT_EQ (mono[(size_t) frame], std::isfinite (other) ? other : 0.0f) << frame;
    }

    // A neighbour of a bad frame still sums normally.
    EXPECT_FLOAT_EQ (mono[11], 2.0f * callbacks.source.getSample (0, 11));
}

TEST (ReadMonoSamples, FiniteChannelsNeverSumToANonFiniteSample)
{
    constexpr auto largest = std::numeric_limits<float>::max();

    struct Case
    {
        const char* what;
        std::vector<float> channels; // one frame's samples
        float mono;
    };

    const Case cases[] {
        { "two large positive samples", { 3.0e38f, 3.0e38f }, largest },
        { "two large negative samples", { -3.0e38f, -3.0e38f }, -largest },
        { "an overflow undone by a third channel", { 3.0e38f, 3.0e38f, -3.0e38f }, 3.0e38f },
        { "the largest and the smallest", { largest, -largest }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto channels = (int) c.channels.size();
        juce::AudioBuffer<float> source (channels, 1);

        for (int ch = 0; ch < channels; ++ch)
            source.setSample (ch, 0, c.channels[(size_t) ch]);

        RecordingAnalysisCallbacks callbacks (source);
        std::vector<float> mono;

        ASSERT_TRUE (callbacks.readMonoSamples (0, 1, channels, mono));
        ASSERT_EQ (mono.size(), 1u);
        EXPECT_EQ (mono[0], c.mono);
        // Overflowing sums are not counted as non-finite samples.
        EXPECT_EQ (callbacks.getNonFiniteSampleCount(), 0);
    }
}
