/*
 * Checks resampleBuffer and MonoResampler. The output is a lead of zeros followed by the input
 * length scaled by target over source rate, rounded. A sine keeps its pitch and level through the
 * conversion. Rates below one hertz fail and leave the output empty. An invalid resampler refuses
 * to process. sine builds the test tone, and crossingFrequency measures a frequency back from
 * rising zero crossings, so the pitch check needs no spectrum.
 */
#include "analysis/algorithm/MonoResampler.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>

namespace
{
std::vector<float> sine (double frequency, double rate, int length)
{
    std::vector<float> samples ((size_t) length);

    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);

    return samples;
}

/** Frequency from the count of rising zero crossings over [from, to). */
double crossingFrequency (const std::vector<float>& samples, size_t from, size_t to, double rate)
{
    int crossings = 0;
    size_t first = 0, last = 0;

    // Starting at from + 1 lets each step compare the pair (i − 1, i) without leaving the range.
    for (size_t i = from + 1; i < to; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            if (crossings == 0)
                first = i;

            last = i;
            ++crossings;
        }
    }

    // Counts whole periods between the first and last crossing. For example, 5 crossings spread
    // over 100 samples at 16000 Hz give 4 × 16000 / 100 = 640 Hz. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (double) (last - first) : 0.0;
}
} // namespace

TEST (ResampleBuffer, OneSecondAt44100To16000BehindTheLead)
{
    const auto in = sine (440.0, 44100.0, 44100);
    std::vector<float> out;

    // 768 is the number of zeros put in front of the converted samples.
    ASSERT_TRUE (resampleBuffer (44100.0, 16000.0, in, out, 768));

    // 44100 samples at 44100 Hz make one second, which is 16000 samples at 16000 Hz after the
    // lead.
    ASSERT_EQ (out.size(), 768u + 16000u);

    for (size_t i = 0; i < 768; ++i)
        ASSERT_EQ (out[i], 0.0f) << i;

    // Measures from sample 1000, past the 768 zeros, and stops 100 samples before the end.
    EXPECT_NEAR (crossingFrequency (out, 1000, out.size() - 100, 16000.0), 440.0, 0.5);
    EXPECT_NEAR (juce::FloatVectorOperations::findMaximum (out.data() + 1000, 10000), 1.0f, 0.02f);
}

TEST (ResampleBuffer, OutputLengthIsLeadPlusRoundedConvertedLength)
{
    struct Case
    {
        double source, target;
        int inLength, lead;
        size_t expected;
    };

    // The length is lead + round(inLength × target / source). For example, 48001 / 3 = 16000.33
    // gives 16000, 32001 × 16000 / 16000.5 ≈ 31999.99 gives 32000, and an empty input gives only
    // the lead.
    const Case cases[] = {
        { 48000.0, 16000.0, 48001, 0, 16000 },     // 16000.33 rounds down
        { 48000.0, 16000.0, 48002, 0, 16001 },     // 16000.67 rounds up
        { 16000.5, 16000.0, 32001, 768, 768 + 32000 },
        { 22050.0, 11025.0, 1001, 0, 501 },        // half rounds away from zero
        { 8000.0, 48000.0, 100, 0, 600 },
        { 44100.0, 16000.0, 0, 768, 768 },
    };

    for (const auto& c : cases)
    {
        std::vector<float> out;
        EXPECT_TRUE (resampleBuffer (c.source, c.target, std::vector<float> ((size_t) c.inLength, 0.25f), out, c.lead));
        EXPECT_EQ (out.size(), c.expected) << c.source << " -> " << c.target << " over " << c.inLength;
    }
}

TEST (ResampleBuffer, RatesBelowOneFailWithAnEmptyResult)
{
    // 0.5 shows that the limit is one hertz, not zero. NaN fails every comparison, so it must be
    // rejected as well.
    const double badRates[] = { 0.0, 0.5, -44100.0, std::numeric_limits<double>::quiet_NaN() };

    for (const auto rate : badRates)
    {
        // The output starts with old contents, so the test proves that a failure clears it.
        std::vector<float> out (3, 1.0f);
        EXPECT_FALSE (resampleBuffer (rate, 16000.0, std::vector<float> (1000, 0.5f), out, 768)) << rate;
        EXPECT_TRUE (out.empty());

        out.assign (3, 1.0f);
        EXPECT_FALSE (resampleBuffer (44100.0, rate, std::vector<float> (1000, 0.5f), out, 0)) << rate;
        EXPECT_TRUE (out.empty());
    }
}

TEST (MonoResampler, TruncatesRatesAndReportsValidity)
{
    // A fractional rate above one is accepted, and the ratio is the exact quotient of the two
    // rates as given.
    MonoResampler fractional (16000.9, 16000.0);
    EXPECT_TRUE (fractional.isValid());
    EXPECT_DOUBLE_EQ (fractional.getRatio(), 16000.9 / 16000.0);

    // 0.9 Hz is below one hertz, so the resampler is invalid; process then fails and sets the
    // output length to 0.
    MonoResampler belowOne (0.9, 16000.0);
    EXPECT_FALSE (belowOne.isValid());

    float sample = 0.0f;
    std::uint32_t inLength = 1, outLength = 1;
    EXPECT_FALSE (belowOne.process (&sample, inLength, &sample, outLength));
    EXPECT_EQ (outLength, 0u);
}
