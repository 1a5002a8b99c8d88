#include "analysis/algorithm/PitchShift.h"
#include "analysis/algorithm/TuningEstimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
/** A tone at 16,000 Hz behind the analysis' 768 leading zeros: the fundamental and
    the given number of harmonics, each half as loud as the one below. */
std::vector<float> tone (double frequency, double seconds, int harmonics = 1, double rate = 16000.0, int lead = 768)
{
    std::vector<float> samples ((size_t) lead + (size_t) (seconds * rate), 0.0f);

    for (size_t i = (size_t) lead; i < samples.size(); ++i)
    {
        double value = 0.0;

        for (int h = 1; h <= harmonics; ++h)
            value += std::pow (0.5, h - 1) * std::sin (2.0 * std::numbers::pi * frequency * h * (double) (i - (size_t) lead) / rate);

        samples[i] = (float) (0.5 * value);
    }

    return samples;
}

double centsOf (float referenceHz)
{
    return 1200.0 * std::log2 (referenceHz / 440.0);
}

std::vector<double> toDouble (const std::vector<float>& samples)
{
    return { samples.begin(), samples.end() };
}
} // namespace

TEST (TuningEstimation, DetunedTonesAreEstimatedWithinThreeCentsAndCorrectedWithinFive)
{
    struct Case
    {
        double cents;
        double noteHz; // an in-tune note whose detuned version is played
        int harmonics;
    };

    const Case cases[] = {
        { 30.0, 440.0, 1 },
        { -40.0, 261.63, 1 },
        { 12.0, 329.63, 3 },
        { -22.0, 220.0, 4 },
        { 45.0, 587.33, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cents);
        auto buffer = tone (c.noteHz * std::pow (2.0, c.cents / 1200.0), 3.0, c.harmonics);

        const auto estimate = estimateReferencePitch (buffer, 16000);
        EXPECT_NEAR (centsOf (estimate.referenceHz), c.cents, 3.0);

        const auto correction = decideTuningCorrection (estimate.referenceHz);
        ASSERT_NE (correction.shiftCents, 0);
        EXPECT_NEAR (correction.centsOffset, c.cents, 3.0);
        EXPECT_EQ (correction.shiftCents, -correction.centsOffset);

        pitchShiftCents (buffer, 16000, correction.shiftCents);

        // What the model sees after the shift lies on the grid.
        const auto after = estimateReferencePitch (buffer, 16000);
        EXPECT_NEAR (centsOf (after.referenceHz), 0.0, 5.0);
    }
}

TEST (TuningEstimation, DeviationBinsIncludingTheOpenBinAbove)
{
    // 25 cents sharp lands in the bin from 0.245 to 0.255: its centre 0.25.
    const auto quarter = toDouble (tone (440.0 * std::pow (2.0, 0.25 / 12.0), 2.0, 1, 11025.0, 0));
    EXPECT_NEAR (estimate_tuning (quarter.data(), (int) quarter.size(), 4096, 100, 200, 800, 1600), 0.25, 1e-9);

    // 49.7 cents sharp lies between 0.495 and 0.5: the open bin above reports 0.501.
    const auto nearHalf = toDouble (tone (440.0 * std::pow (2.0, 0.497 / 12.0), 2.0, 1, 11025.0, 0));
    EXPECT_NEAR (estimate_tuning (nearHalf.data(), (int) nearHalf.size(), 4096, 100, 200, 800, 1600), 0.501, 1e-9);

    const auto quarterEstimate = estimateReferencePitch (tone (440.0 * std::pow (2.0, 0.25 / 12.0), 2.0), 16000);
    EXPECT_NEAR (quarterEstimate.referenceHz, 446.40f, 0.01f);
    EXPECT_EQ (decideTuningCorrection (quarterEstimate.referenceHz).shiftCents, -25);
}

TEST (TuningEstimation, FrequencyRampsWeightAndDropPartials)
{
    // The strongest partial of a sine, and where it lies.
    const auto strongestPartial = [] (double frequency)
    {
        const auto signal = toDouble (tone (frequency, 1.0, 1, 11025.0, 0));
        const auto track = ifptrack (signal.data(), (int) signal.size(), 4096, 100, 200, 800, 1600);
        std::pair<double, double> best { 0.0, 0.0 };

        for (size_t i = 0; i + 1 < track.size(); i += 2)
            if (track[i + 1] > best.second)
                best = { track[i], track[i + 1] };

        return best;
    };

    const auto full = strongestPartial (500.0);
    ASSERT_GT (full.second, 0.0);
    EXPECT_NEAR (full.first, 500.0, 0.5);

    for (const auto halved : { 1200.0, 150.0 })
    {
        const auto partial = strongestPartial (halved);
        EXPECT_NEAR (partial.first, halved, 0.5);
        EXPECT_NEAR (partial.second / full.second, 0.5, 0.05) << halved;
    }

    // Only leakage far below the tone's own level may remain.
    for (const auto dropped : { 90.0, 1700.0 })
        EXPECT_LT (strongestPartial (dropped).second, full.second * 1.0e-6) << dropped;
}

TEST (TuningEstimation, SilenceAndShortSignalsFindNoPitch)
{
    const std::vector<float> silence (32000, 0.0f);
    const auto silent = estimateReferencePitch (silence, 16000);
    EXPECT_EQ (silent.deviation, 0.0f);
    EXPECT_EQ (silent.referenceHz, 440.0f);

    // Shorter than one window (2,048 samples at 11,025 Hz): no frames, no reads past the end.
    const std::vector<double> shortSignal (2047, 0.5);
    EXPECT_TRUE (ifptrack (shortSignal.data(), (int) shortSignal.size(), 4096, 100, 200, 800, 1600).empty());
    EXPECT_EQ (estimate_tuning (shortSignal.data(), (int) shortSignal.size(), 4096, 100, 200, 800, 1600), 0.0);
}

TEST (TuningEstimation, TrackerErrorsGiveTheErrorMarkerAndNoCorrection)
{
    const double sample = 0.0;
    EXPECT_EQ (ifptrack (nullptr, 100, 4096, 100, 200, 800, 1600), std::vector<double> { -99999.0 });
    EXPECT_EQ (ifptrack (&sample, 0, 4096, 100, 200, 800, 1600), std::vector<double> { -99999.0 });
    EXPECT_EQ (ifptrack (&sample, 1, 0, 100, 200, 800, 1600), std::vector<double> { -99999.0 });
    EXPECT_EQ (estimate_tuning (&sample, 0, 4096, 100, 200, 800, 1600), -99999.0);

    // A reference of 0 Hz (the marker's 440 x 2^(-99999/12)) corrects nothing.
    const auto failed = estimateReferencePitch (std::vector<float> (20000, 0.1f), 0);
    EXPECT_EQ (failed.referenceHz, 0.0f);
    const auto correction = decideTuningCorrection (failed.referenceHz);
    EXPECT_EQ (correction.referenceHz, 440.0f);
    EXPECT_EQ (correction.centsOffset, 0);
    EXPECT_EQ (correction.shiftCents, 0);
}

TEST (TuningCorrection, CentsFromTheReferenceWithTheDeadBand)
{
    struct Case
    {
        float estimatedHz;
        float referenceHz;
        int centsOffset;
        int shiftCents;
    };

    const Case cases[] = {
        { 445.0f, 445.0f, 20, -20 },  // 19.56 cents
        { 441.0f, 440.0f, 0, 0 },     // 3.9 cents: inside the dead band
        { 438.7f, 440.0f, 0, 0 },     // -5.1 cents rounds to -5: still inside
        { 442.5f, 442.5f, 10, -10 },  // 9.8 cents
        { 437.5f, 437.5f, -10, 10 },  // -9.9 cents
        { 452.0f, 452.0f, 47, -47 },  // 46.6 cents
        { 454.0f, 454.0f, -46, 46 },  // 54.2 cents is 45.8 below the next semitone
        { 0.0f, 440.0f, 0, 0 },       // a failed estimate
        { -440.0f, 440.0f, 0, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 440.0f, 0, 0 },
        { std::numeric_limits<float>::infinity(), 440.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto correction = decideTuningCorrection (c.estimatedHz);
        EXPECT_EQ (correction.referenceHz, c.referenceHz) << c.estimatedHz;
        EXPECT_EQ (correction.centsOffset, c.centsOffset) << c.estimatedHz;
        EXPECT_EQ (correction.shiftCents, c.shiftCents) << c.estimatedHz;
    }
}

TEST (PitchShift, KeepsLengthAndTiming)
{
    // Silence, then a tone from 0.5 s: the shifted onset must stay where it was,
    // or every note after a tuning correction would move.
    std::vector<float> buffer (16000 * 2, 0.0f);

    for (size_t i = 8000; i < buffer.size(); ++i)
        buffer[i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 440.0 * (double) i / 16000.0);

    pitchShiftCents (buffer, 16000, -30);

    ASSERT_EQ (buffer.size(), 32000u);
    const auto onset = (size_t) std::distance (buffer.begin(), std::find_if (buffer.begin(), buffer.end(),
                                                                               [] (float s) { return std::abs (s) > 0.1f; }));
    EXPECT_NEAR ((double) onset, 8000.0, 320.0);

    std::vector<float> empty;
    pitchShiftCents (empty, 16000, 20);
    EXPECT_TRUE (empty.empty());
}

TEST (PitchShift, AStopBetweenBlocksLeavesTheBufferAsItWas)
{
    // 40,000 samples are four blocks for the stretcher's study and four for its run.
    std::vector<float> original (40000);

    for (size_t i = 0; i < original.size(); ++i)
        original[i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 440.0 * (double) i / 16000.0);

    struct Case
    {
        int stopAtQuestion; // 0: never
        bool shifted;
    };

    for (const auto c : { Case { 1, false }, Case { 3, false }, Case { 6, false }, Case { 0, true } })
    {
        SCOPED_TRACE (c.stopAtQuestion);
        auto buffer = original;
        int questions = 0;

        const auto done = pitchShiftCents (buffer, 16000, 30, [&] { return ++questions == c.stopAtQuestion; });

        EXPECT_EQ (done, c.shifted);
        EXPECT_EQ (buffer == original, ! c.shifted);
        EXPECT_EQ (questions, c.shifted ? 8 : c.stopAtQuestion);
    }
}
