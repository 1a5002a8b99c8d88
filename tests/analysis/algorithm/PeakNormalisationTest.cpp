/*
 * Checks that normalisePeak scales a buffer so its largest magnitude becomes 1 / 1.05, and leaves
 * near-silent input unchanged. Each case gives the input, the expected output and whether scaling
 * happened. isSilence on the untouched input must give the opposite answer. Peaks of up to two
 * 16-bit steps count as silence, three steps are scaled (to 0.9523810 and -0.3174603), and an
 * empty buffer is not scaled.
 */
#include "analysis/algorithm/PeakNormalisation.h"

#include <gtest/gtest.h>

namespace
{
constexpr float step16 = 1.0f / 32768.0f; // one step of 16-bit audio
} // namespace

TEST (PeakNormalisation, LargestMagnitudeBecomesOneOver1Point05)
{
    struct Case
    {
        std::vector<float> in, out;
        bool scaled;
    };

    const Case cases[] = {
        { { 0.1f, -0.5f, 0.25f }, { 0.1904762f, -0.9523810f, 0.4761905f }, true }, // negative peak: gain 1.9047619
        { { 0.2f, -0.1f, 0.0f }, { 0.9523810f, -0.4761905f, 0.0f }, true },
        { { -0.4f, 0.4f }, { -0.9523810f, 0.9523810f }, true },
        { { 3 * step16, -step16 }, { 0.9523810f, -0.3174603f }, true },           // -80.8 dBFS is quiet audio
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, false },                    // silence stays silent
        { { step16, -step16, 0.0f }, { step16, -step16, 0.0f }, false },          // and so does dither
        { { -2 * step16, step16 }, { -2 * step16, step16 }, false },
        { { 2.0f / 32767.0f }, { 2.0f / 32767.0f }, false },                      // two steps read as 1 / 32767 each
        { {}, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (&c - cases);
        // A copy, so c.in is still unscaled when isSilence reads it below.
        auto buffer = c.in;
        EXPECT_EQ (normalisePeak (buffer), c.scaled);
        EXPECT_EQ (isSilence (c.in), ! c.scaled);

        // A size mismatch ends the whole test here, before the loop could index past the end of
        // c.out.
        ASSERT_EQ (buffer.size(), c.out.size());

        for (size_t i = 0; i < buffer.size(); ++i)
            EXPECT_NEAR (buffer[i], c.out[i], 1.0e-6f) << i;
    }
}
