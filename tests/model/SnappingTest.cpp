/*
 * Checks how a SongModelNonAra with no transport snapshots, so running at 120 bpm from 0 s, snaps
 * a time in seconds to a grid set in quarters, counts grid divisions per bar, keeps its snap
 * settings and notifies listeners when the grid changes. Each table case gets a fresh model whose
 * snap fields are set directly.
 */
#include "model/SongModelNonAra.h"
#include "support/model/SongModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A model without snapshots runs at 120 bpm from 0 s, so quarter q lies at q / 2 seconds;
// the tables below are written in quarter notes.
struct SnapCase
{
    const char* what;
    // Grid length in quarters; the table treats nullopt, zero and negative lengths alike as no
    // grid.
    std::optional<double> grid;
    // 0 rounds to the nearest line, 1 down and 2 up, also for negative positions; any other value
    // leaves the position unsnapped.
    int rounding;
    double swing;
    // Fraction of the way from the input to the snapped point, clamped to 0..1 with NaN read as 0:
    // at 0.5, 1.1 snapped to 1.0 lands on 1.05.
    double strength;
    // Shift of the grid lines in quarters: with 0.1 and a 0.25 grid the lines near 1.0 are 0.85
    // and 1.1, so 1.0 snaps to 1.1.
    double offset;
    double quarters;
    double expectedQuarters;
};

const SnapCase snapCases[] = {
    { "no grid leaves the time", std::nullopt, 0, 0.0, 1.0, 0.0, 1.2345, 1.2345 },
    { "no grid ignores swing", std::nullopt, 0, 1.0, 0.5, 0.0, 0.125, 0.125 },
    { "nearest, a half rounds up", 0.25, 0, 0.0, 1.0, 0.0, 1.125, 1.25 },
    { "nearest, below the half", 0.25, 0, 0.0, 1.0, 0.0, 1.1, 1.0 },
    { "down, negative position", 0.25, 1, 0.0, 1.0, 0.0, -0.3, -0.5 },
    { "up, negative position", 0.25, 2, 0.0, 1.0, 0.0, -0.3, -0.25 },
    { "unknown rounding leaves the position", 0.25, 7, 0.0, 1.0, 0.0, 1.1, 1.1 },
    { "offset grid", 0.25, 0, 0.0, 1.0, 0.1, 1.0, 1.1 },
    { "swing: first half of the period moves to its start", 0.125, 0, 1.0, 1.0, 0.0, 0.125, 0.0625 },
    { "swing: second half moves away from the middle", 0.125, 0, 1.0, 1.0, 0.0, 0.375, 0.4375 },
    { "swing: the middle stays", 0.125, 0, 1.0, 1.0, 0.0, 0.25, 0.25 },
    { "swing: the next period's start stays", 0.125, 0, 1.0, 1.0, 0.0, 0.5, 0.5 },
    { "swing above 1 acts as 1", 0.125, 0, 3.0, 1.0, 0.0, 0.125, 0.0625 },
    { "strength 0.5 goes half-way", 0.25, 0, 0.0, 0.5, 0.0, 1.1, 1.05 },
    { "strength 2 acts as 1", 0.25, 0, 0.0, 2.0, 0.0, 1.1, 1.0 },
    { "strength -1 acts as 0", 0.25, 0, 0.0, -1.0, 0.0, 1.1, 1.1 },
    { "strength not a number acts as 0", 0.25, 0, 0.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 1.1, 1.1 },
    { "zero-length grid counts as none", 0.0, 0, 0.0, 1.0, 0.0, 1.1, 1.1 },
    { "negative grid counts as none", -0.25, 0, 0.0, 1.0, 0.0, 1.1, 1.1 },
};
} // namespace

TEST (Snapping, FollowsGridRoundingSwingAndStrength)
{
    for (const auto& c : snapCases)
    {
        SongModelNonAra model;
        model.snapGridLength = c.grid;
        model.snapRounding = c.rounding;
        model.snapSwing = c.swing;
        model.snapStrength = c.strength;
        model.snapGridOffset = c.offset;

        // Neither the enabled flag nor the mode takes part.
        model.setSnapEnabled (false);
        // Inputs and expectations are quarters halved into seconds to match 120 bpm; the 1e-6
        // tolerance absorbs floating-point error.
        EXPECT_NEAR (model.snap (c.quarters / 2.0, 3), c.expectedQuarters / 2.0, 1.0e-6) << c.what;
    }
}

TEST (Snapping, PositionsBeyondIntegerRangeStayUnrounded)
{
    SongModelNonAra model;
    model.snapGridLength = 1.0e-300;

    // Quarter 6 over a 1e-300 grid is about 6e300 cells, far past the int range, so the position
    // comes back as it went in.
    EXPECT_FLOAT_EQ (model.snap (3.0, 6), 3.0f);
}

TEST (Snapping, ModelWithoutTimeConversionReturnsItsInput)
{
    struct ModelWithoutConversion : public SongModelNonAra
    {
        // Clears one converter per run, so each direction of conversion is missing once; snap then
        // returns its input despite the 0.25 grid.
        explicit ModelWithoutConversion (bool clearQuarters)
        {
            if (clearQuarters)
                toQuarters = nullptr;
            else
                toSeconds = nullptr;
        }
    };

    for (auto clearQuarters : { true, false })
    {
        ModelWithoutConversion model (clearQuarters);
        model.snapGridLength = 0.25;

        EXPECT_FLOAT_EQ (model.snap (1.23, 6), 1.23f);
    }
}

TEST (Snapping, GridDivisionsPerBar)
{
    struct DivisionCase
    {
        std::optional<double> grid;
        int beats;
        int expected;
    };

    // Divisions are the bar's beats over the grid length, 4 / 0.25 = 16 and 4 / (1/3) = 12; no
    // grid or one longer than the bar gives 1, and a vanishing grid saturates at the int maximum.
    const DivisionCase cases[] = {
        { std::nullopt, 4, 1 },
        { std::nullopt, 7, 1 },
        { 0.25, 4, 16 },          // "1/16"
        { 0.5 * 2.0 / 3.0, 4, 12 }, // "1/8T"
        { 2.0, 3, 1 },            // "1/2"
        { 0.0, 4, 1 },            // a zero length is no grid
        { 1.0e-300, 4, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        SongModelNonAra model;
        model.snapGridLength = c.grid;
        EXPECT_EQ (model.getGridDivisionsPerBar (c.beats, 0), c.expected) << c.beats << " beats";
    }
}

TEST (Snapping, BaseOperationsAndSettings)
{
    SongModelNonAra model;

    EXPECT_EQ (model.getSnapMode(), 8);
    // resolveSnapMode returns the stored mode, not its argument: 8 by default, 3 after
    // setSnapMode.
    EXPECT_EQ (model.resolveSnapMode (6), 8);
    model.setSnapMode (3);
    EXPECT_EQ (model.getSnapMode(), 3);
    EXPECT_EQ (model.resolveSnapMode (6), 3);

    EXPECT_TRUE (model.isSnapEnabled());
    model.setSnapEnabled (false);
    EXPECT_FALSE (model.isSnapEnabled());

    EXPECT_DOUBLE_EQ (model.adjustTime (12.34), 12.34);
    EXPECT_FLOAT_EQ (model.getDefaultTempo(), 120.0f);
    EXPECT_EQ (model.getMusicalContext(), nullptr);
}

TEST (Snapping, SetSnapGridStoresTheChoiceAndNotifies)
{
    SongModelNonAra model;
    testing::StrictMock<testsupport::MockSongListener> listener;
    model.addListener (&listener);

    // Only the two setSnapGrid calls made while the listener is attached may notify; the
    // StrictMock fails on any other call, so the call after removal must not reach it.
    EXPECT_CALL (listener, songDataChanged()).Times (2);

    model.setSnapGrid ("1/8T", 1.0 / 3.0, true);
    EXPECT_EQ (model.snapGridName, "1/8T");
    EXPECT_DOUBLE_EQ (model.snapGridLength.value_or (0.0), 1.0 / 3.0);
    EXPECT_TRUE (model.snapGridFlag);

    model.setSnapGrid ("None", std::nullopt, false);
    EXPECT_FALSE (model.snapGridLength.has_value());
    // With the length cleared, snap returns the time unchanged.
    EXPECT_FLOAT_EQ (model.snap (1.1, 6), 1.1f);

    model.removeListener (&listener);
    model.setSnapGrid ("1/4", 1.0, false);
}
