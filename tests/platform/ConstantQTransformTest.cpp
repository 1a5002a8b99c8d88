/*
 * Checks a constant-Q transform whose bands are numbered from the top of the spectrum downward at
 * 108 bands per octave, with one band landing exactly on the reference pitch. Most tests share one
 * instance and call computeMagnitudes with samples, a hop, a column count and a list of band
 * indices. The output is row-major, with one row per listed band and one column per hop. The tests
 * cover the grid, tone amplitude, silence and out-of-range bands, argument rejection, seams
 * between blocks, concurrent calls and onset timing.
 */
#include "platform/ConstantQTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace constantqtest
{
// The sample rate puts Nyquist at 24000 Hz, which the grid test uses as the top of the band grid.
constexpr double rate = 48000.0;
constexpr int hop = 512;

const ConstantQTransform& standardTransform()
{
    // A function-local static is built once, on first use, and every test except the detuned one
    // shares it, so the threaded test reads the same const object from several threads. Going by
    // the grid checks, 108 is bands per octave, 20 Hz is the lowest band kept and 440 Hz is the
    // reference.
    static const ConstantQTransform transform ({ rate, 108, 20.0, 440.0 });
    return transform;
}

std::vector<float> sine (double hz, int64_t length, int64_t start = 0, float amplitude = 0.5f)
{
    std::vector<float> s ((size_t) length, 0.0f);

    for (auto i = start; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * (double) i / rate);

    return s;
}

// Half-open range: bandRange (600, 650) gives the 50 bands 600 to 649.
std::vector<int> bandRange (int first, int end)
{
    std::vector<int> bands;

    for (int b = first; b < end; ++b)
        bands.push_back (b);

    return bands;
}

TEST (ConstantQTransform, BandGridIsAnchoredAtTheReference)
{
    const auto& cqt = standardTransform();

    // 108 * log2 (24000 / 440) = 623.07, so band 623 is the one that sits exactly on 440 Hz.
    EXPECT_NEAR (cqt.getBandFrequency (623), 440.0, 1.0e-9);
    EXPECT_LE (cqt.getBandFrequency (0), rate / 2);
    EXPECT_GT (cqt.getBandFrequency (0) * std::exp2 (1.0 / 108), rate / 2);
    // Band numbers grow as pitch falls: band 268 is 355 bands, about 3.29 octaves, above band 623,
    // so 440 * 2^3.29 is about 4295 Hz.
    EXPECT_NEAR (cqt.getBandFrequency (268), 4295.0, 5.0);
    EXPECT_NEAR (cqt.getBandFrequency (1059), 26.8, 0.1);
    EXPECT_GE (cqt.getBandFrequency (cqt.getNumBands() - 1), 20.0);
    EXPECT_LT (cqt.getBandFrequency (cqt.getNumBands()), 20.0);

    const ConstantQTransform detuned ({ rate, 108, 20.0, 442.0 });
    // The int cast truncates the fractional index, as 623.07 became 623 for the standard grid.
    const auto referenceBand = 108 * std::log2 (24000.0 / 442.0);
    EXPECT_NEAR (detuned.getBandFrequency ((int) referenceBand), 442.0, 1.0e-9);
}

TEST (ConstantQTransform, SineAmplitudeShowsInItsBandOnly)
{
    const auto& cqt = standardTransform();
    const auto samples = sine (440.0, 96000);
    const auto bands = bandRange (600, 650);
    // 96000 / 512 = 187.5 truncates to 187 columns, so the middle column is 93.
    const int columns = 96000 / hop;
    std::vector<float> out (bands.size() * columns);

    ASSERT_TRUE (cqt.computeMagnitudes (samples.data(), (int64_t) samples.size(), hop, columns, bands, out.data()));

    const auto middle = columns / 2;
    size_t loudestRow = 0;

    for (size_t r = 0; r < bands.size(); ++r)
        if (out[r * columns + middle] > out[loudestRow * columns + middle])
            loudestRow = r;

    EXPECT_EQ (bands[loudestRow], 623);
    // A sine of amplitude 0.5 is expected to read about 0.5, so magnitudes are on the
    // peak-amplitude scale.
    EXPECT_NEAR (out[loudestRow * columns + middle], 0.5f, 0.02f);
    EXPECT_LT (out[0 * columns + middle], 0.01f);  // two semitones away
}

TEST (ConstantQTransform, SignalIsZeroOutsideItsRangeAndEmptyRowsStayZero)
{
    const auto& cqt = standardTransform();
    const std::vector<float> silence (10000, 0.0f);
    // Bands -1 and 100000 lie outside the grid; they are accepted, not rejected, and their rows
    // come back as zero.
    const std::vector<int> bands { 623, -1, 100000 };
    // Prefilled with 1.0, so any row the transform left untouched would fail the all-zero check.
    std::vector<float> out (bands.size() * 40, 1.0f);

    ASSERT_TRUE (cqt.computeMagnitudes (silence.data(), (int64_t) silence.size(), hop, 40, bands, out.data()));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
}

TEST (ConstantQTransform, RejectsInvalidArguments)
{
    const auto& cqt = standardTransform();
    std::vector<float> samples (1024, 0.0f), out (4, 7.0f);
    const std::vector<int> bands { 623 };

    // A hop of 500 is refused where 512 passes, and so are a null sample pointer and a negative
    // column count.
    EXPECT_FALSE (cqt.computeMagnitudes (samples.data(), 1024, 500, 4, bands, out.data()));
    EXPECT_FALSE (cqt.computeMagnitudes (nullptr, 1024, hop, 4, bands, out.data()));
    EXPECT_FALSE (cqt.computeMagnitudes (samples.data(), 1024, hop, -1, bands, out.data()));
    // The untouched 7.0 shows that a rejected call writes nothing to the output.
    EXPECT_EQ (out[0], 7.0f);
}

TEST (ConstantQTransform, BlocksJoinWithoutSeams)
{
    // Long enough for several filtering blocks: a steady tone keeps a steady magnitude.
    const auto& cqt = standardTransform();
    // 60 s is 2,880,000 samples, which gives 5625 columns.
    const auto length = (int64_t) (60.0 * rate);
    const auto samples = sine (110.0, length);
    const int columns = (int) (length / hop);
    // 623 + 216 is two octaves below 440 Hz, the band for the 110 Hz tone.
    const std::vector<int> bands { 623 + 2 * 108 };
    std::vector<float> out ((size_t) columns);

    ASSERT_TRUE (cqt.computeMagnitudes (samples.data(), length, hop, columns, bands, out.data()));

    // 3 s is 281 columns, skipped at both ends so that ramp-up and the end of the buffer stay out
    // of the check.
    const auto settled = (int) (3.0 * rate / hop);

    for (int c = settled; c < columns - settled; ++c)
        ASSERT_NEAR (out[(size_t) c], 0.5f, 0.01f) << "column " << c;
}

TEST (ConstantQTransform, SeveralComputationsAtOnceAgree)
{
    const auto& cqt = standardTransform();
    const auto samples = sine (261.63, 48000);
    const auto bands = bandRange (680, 720);
    const int columns = 48000 / hop;

    std::vector<float> expected (bands.size() * columns);
    ASSERT_TRUE (cqt.computeMagnitudes (samples.data(), 48000, hop, columns, bands, expected.data()));

    // Five threads each run the same call on the shared instance, and each result must match the
    // single-threaded one exactly.
    std::vector<std::vector<float>> results (5, std::vector<float> (expected.size()));
    std::vector<std::thread> threads;

    for (auto& result : results)
        threads.emplace_back ([&] { cqt.computeMagnitudes (samples.data(), 48000, hop, columns, bands, result.data()); });

    for (auto& t : threads)
        t.join();

    for (const auto& result : results)
        EXPECT_EQ (result, expected);
}

TEST (ConstantQTransform, OnsetReachesHalfMagnitudeAtItsTime)
{
    const auto& cqt = standardTransform();

    for (const auto hz : { 440.0, 880.0, 2093.0 })
    {
        const auto onsetSeconds = 1.3;
        const auto start = (int64_t) (onsetSeconds * rate);
        const auto samples = sine (hz, (int64_t) (3.0 * rate), start);
        const int columns = (int) (samples.size() / hop);
        // The band index is rounded from the pitch: 880 Hz gives 515 and 2093 Hz gives about 380.
        const std::vector<int> bands { (int) std::lround (623 + 108 * std::log2 (440.0 / hz)) };
        std::vector<float> out ((size_t) columns);

        ASSERT_TRUE (cqt.computeMagnitudes (samples.data(), (int64_t) samples.size(), hop, columns, bands, out.data()));

        // With 281 columns, this is column 241, about 2.57 s in and well after the onset.
        const auto steady = out[(size_t) columns - 40];
        const auto halfColumn = std::find_if (out.begin(), out.end(), [&] (float v) { return v >= 0.5f * steady; }) - out.begin();
        // The onset falls at 62400 / 512 = 121.9 columns, and two columns of error are allowed.
        EXPECT_NEAR ((double) halfColumn, onsetSeconds * rate / hop, 2.0) << hz << " Hz";
    }
}
} // namespace constantqtest
