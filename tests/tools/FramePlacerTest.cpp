// Where the transcription tool puts decoded frames by their timestamps.

#include <gtest/gtest.h>

#if ZERNO_WITH_TRANSCRIBE_TOOL

#include "FramePlacer.h"

#include <optional>
#include <vector>

namespace
{
constexpr double rate = 1000.0;
constexpr double frameSeconds = 0.1; // 100 samples

struct Placed
{
    std::int64_t samples = 0; // all placed: frames and silence
    std::vector<std::int64_t> silences;
    std::vector<bool> discontinuities;
};

/** Places frames of 0.1 s that start at the given stream times, as a reading would. */
Placed placeFrames (FramePlacer& placer, const std::vector<std::optional<double>>& starts)
{
    Placed placed;

    for (const auto& start : starts)
    {
        const auto placement = placer.place (start, frameSeconds, placed.samples);
        placed.silences.push_back (placement.silence);
        placed.discontinuities.push_back (placement.discontinuous);
        placed.samples += placement.silence + (std::int64_t) (frameSeconds * rate);
    }

    return placed;
}
} // namespace

TEST (FramePlacer, FramesFollowOnWithinAFramesLengthOfWhereTheLastEnded)
{
    FramePlacer placer (rate, std::nullopt);

    // The first frame's time is time 0; jitter of less than a frame either way is no gap,
    // and neither is a frame without a timestamp.
    const auto placed = placeFrames (placer, { 10.0, 10.1, 10.28, std::nullopt, 10.45, 10.5 });

    EXPECT_EQ (placed.samples, 600);
    EXPECT_EQ (placed.silences, std::vector<std::int64_t> (6, 0));
    EXPECT_TRUE (placer.getGaps().empty());
    EXPECT_TRUE (placer.getNewSegments().empty());
    EXPECT_TRUE (placer.getDamagedTimestamps().empty());
}

TEST (FramePlacer, EachStepForwardIsAGapOfItsOwnAndAStepOfOverAMinuteIsADamagedTimestamp)
{
    // The stream starts at 0: its first frame, at 0.1, lost one before it. One frame
    // missing is a gap, as are three.
    FramePlacer placer (rate, 0.0);
    const auto placed = placeFrames (placer, { 0.1, 0.3, 0.4, 0.8, 500.0, 1.0, 1.1 });

    EXPECT_EQ (placed.silences, (std::vector<std::int64_t> { 100, 100, 0, 300, 0, 0, 0 }));
    ASSERT_EQ (placer.getGaps().size(), 3u);
    EXPECT_DOUBLE_EQ (placer.getGaps()[0].start, 0.0);
    EXPECT_DOUBLE_EQ (placer.getGaps()[0].end, 0.1);
    EXPECT_DOUBLE_EQ (placer.getGaps()[1].start, 0.2);
    EXPECT_DOUBLE_EQ (placer.getGaps()[1].end, 0.3);
    EXPECT_DOUBLE_EQ (placer.getGaps()[2].start, 0.5);
    EXPECT_DOUBLE_EQ (placer.getGaps()[2].end, 0.8);

    // The frame stamped at 500 s follows on, and so does the one after it, as the time
    // before the damage goes on.
    EXPECT_EQ (placer.getDamagedTimestamps(), std::vector<double> { 0.9 });
    EXPECT_TRUE (placer.getNewSegments().empty());
    EXPECT_EQ (placed.samples, 1200);
}

TEST (FramePlacer, AStepBackStartsANewSegmentAfterTheAudioSoFar)
{
    FramePlacer placer (rate, std::nullopt);

    // A second file joined to the first: its time starts again at 0.
    const auto placed = placeFrames (placer, { 0.0, 0.1, 0.2, 0.0, 0.1, 0.4 });

    EXPECT_EQ (placed.discontinuities, (std::vector<bool> { false, false, false, true, false, true }));
    EXPECT_EQ (placer.getNewSegments(), std::vector<double> { 0.3 });
    ASSERT_EQ (placer.getGaps().size(), 1u);
    EXPECT_DOUBLE_EQ (placer.getGaps()[0].start, 0.5);
    EXPECT_DOUBLE_EQ (placer.getGaps()[0].end, 0.7);
    EXPECT_EQ (placed.samples, 800);
}

#endif
