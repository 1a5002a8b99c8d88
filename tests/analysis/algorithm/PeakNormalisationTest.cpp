#include "analysis/algorithm/PeakNormalisation.h"

#include <gtest/gtest.h>

TEST (PeakNormalisation, LargestMagnitudeBecomesOneOver1Point05)
{
    struct Case
    {
        std::vector<float> in, out;
    };

    const Case cases[] = {
        { { 0.1f, -0.5f, 0.25f }, { 0.1904762f, -0.9523810f, 0.4761905f } }, // negative peak: gain 1.9047619
        { { 0.2f, -0.1f, 0.0f }, { 0.9523810f, -0.4761905f, 0.0f } },
        { { -0.4f, 0.4f }, { -0.9523810f, 0.9523810f } },
        { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f } },                      // silence stays silent
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        auto buffer = c.in;
        normalisePeak (buffer);

        ASSERT_EQ (buffer.size(), c.out.size());

        for (size_t i = 0; i < buffer.size(); ++i)
            EXPECT_NEAR (buffer[i], c.out[i], 1.0e-6f) << i;
    }
}
