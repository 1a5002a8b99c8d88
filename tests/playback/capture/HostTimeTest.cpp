/*
 * Checks the two readers of a juce::AudioPlayHead::PositionInfo, getHostTimeSeconds and
 * getHostQuarters, through tables of cases. Each case sets only the fields it gives, so an empty
 * optional leaves that field unset in the position. The reader's result is then compared with the
 * expected value, and the case's name is attached to each failure.
 */
#include "playback/capture/HostTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
// JUCE 7.0.5's VST3 client reports a pre-roll's time as 0 while its quarter position is
// below 0: the host time is then the quarters at the block's own tempo. Any other time is
// taken as reported, since after a tempo change time and quarters rightly differ.
TEST (HostTime, APreRollIsPlacedByItsQuartersAndEveryOtherTimeAsReported)
{
    struct Case
    {
        const char* what;
        std::optional<double> time, ppq, bpm;
        std::optional<double> expected;
    };

    // The pre-roll rows rescale the quarters to seconds at the block's tempo. For example, -0.074
    // × 60 / 120 = -0.037 and -0.0266 × 60 / 100 = -0.01596. With no tempo, or a tempo of 0, the
    // scale is 120 bpm, so -1.0 quarters gives -0.5 s. A time other than 0, or quarters not below
    // 0, is expected back as reported. With no time given, no result is expected at all.
    const Case cases[] {
        { "Ardour's pre-roll at 120 bpm", 0.0, -0.074, 120.0, -0.037 },
        { "Ardour's pre-roll at 100 bpm", 0.0, -0.0266, 100.0, -0.01596 },
        { "a host that reports the pre-roll's time itself", -0.5, -1.0, 120.0, -0.5 },
        { "a host's own negative time at quarter 0", -0.5, 0.0, 120.0, -0.5 },
        { "no tempo given: 120 bpm, as the snapshot records", 0.0, -1.0, std::nullopt, -0.5 },
        { "a tempo of 0: 120 bpm", 0.0, -1.0, 0.0, -0.5 },
        { "the song's start", 0.0, 0.0, 120.0, 0.0 },
        { "consistent after a tempo change", 20.0, 36.0, 120.0, 20.0 },
        { "quarters below 0 at a time after 0", 3.0, -2.0, 120.0, 3.0 },
        { "no quarters given", 0.0, std::nullopt, 120.0, 0.0 },
        { "no quarters given, later on", 7.25, std::nullopt, 90.0, 7.25 },
        { "no time given", std::nullopt, -0.074, 120.0, std::nullopt },
    };

    for (const auto& c : cases)
    {
        juce::AudioPlayHead::PositionInfo position;

        if (c.time)
            position.setTimeInSeconds (*c.time);

        if (c.ppq)
            position.setPpqPosition (*c.ppq);

        if (c.bpm)
            position.setBpm (*c.bpm);

        const auto seconds = getHostTimeSeconds (position);
        // The ASSERT returns from the test when presence differs, so the dereference below never
        // meets an empty result.
        ASSERT_EQ (seconds.hasValue(), c.expected.has_value()) << c.what;

        if (c.expected)
        {
            // A tolerance is used because products such as -0.0266 × 0.6 are not exact in binary
            // floating point.
            EXPECT_NEAR (*seconds, *c.expected, 1.0e-12) << c.what;
        }
    }
}

// The quarters come with a usable tempo only; the loop range only with the looping flag, as
// loop points without it are a range the host does not cycle over.
TEST (HostTime, QuartersComeWithATempoAndTheLoopEndWithTheLoopingFlag)
{
    struct Case
    {
        const char* what;
        std::optional<double> ppq, bpm;
        bool looping;
        std::optional<juce::AudioPlayHead::LoopPoints> points;
        bool quarters;
        std::optional<double> loopEnd;
    };

    using Points = juce::AudioPlayHead::LoopPoints;
    // NaN compares unequal to every value, itself included. The cases using it can therefore only
    // pass by being rejected, not by matching a number.
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Quarters are expected only with a position and a tempo above 0, both numbers. A loop end is
    // expected only when, in addition, the looping flag is set, loop points are given and the end
    // is a number past the start.
    const Case cases[] {
        { "a cycling host", 10.0, 120.0, true, Points { 4.0, 16.0 }, true, 16.0 },
        { "loop points without the looping flag", 10.0, 120.0, false, Points { 4.0, 16.0 }, true, std::nullopt },
        { "the looping flag without loop points", 10.0, 120.0, true, std::nullopt, true, std::nullopt },
        { "an empty loop range", 10.0, 120.0, true, Points { 16.0, 16.0 }, true, std::nullopt },
        { "a loop end that is not a number", 10.0, 120.0, true, Points { 4.0, nan }, true, std::nullopt },
        { "no quarters", std::nullopt, 120.0, true, Points { 4.0, 16.0 }, false, std::nullopt },
        { "quarters that are not a number", nan, 120.0, true, Points { 4.0, 16.0 }, false, std::nullopt },
        { "no tempo", 10.0, std::nullopt, true, Points { 4.0, 16.0 }, false, std::nullopt },
        { "a tempo of 0", 10.0, 0.0, true, Points { 4.0, 16.0 }, false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The trace names the case in every failure inside this iteration, the EXPECTs below
        // included.
        SCOPED_TRACE (c.what);
        juce::AudioPlayHead::PositionInfo position;
        // The looping flag is set in every case, false included, so its absence is never what a
        // case tests.
        position.setIsLooping (c.looping);

        if (c.ppq)
            position.setPpqPosition (*c.ppq);

        if (c.bpm)
            position.setBpm (*c.bpm);

        if (c.points)
            position.setLoopPoints (*c.points);

        const auto quarters = getHostQuarters (position);
        ASSERT_EQ (quarters.has_value(), c.quarters);

        if (quarters)
        {
            // These run only when quarters came back, so an absent or NaN position never reaches
            // the dereference. Quarters also imply a tempo was given, so *c.bpm is set.
            EXPECT_EQ (quarters->position, *c.ppq);
            EXPECT_EQ (quarters->bpm, *c.bpm);
            // The loop end is compared as an optional: where none is expected, the reader must
            // also return none.
            EXPECT_EQ (quarters->loopEnd, c.loopEnd);

            if (c.loopEnd)
            {
                // The loop start is checked only alongside an expected end, since without one the
                // points need not be given.
                EXPECT_EQ (quarters->loopStart, c.points->ppqStart);
            }
        }
    }
}
} // namespace
