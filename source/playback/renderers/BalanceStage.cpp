#include "playback/renderers/BalanceStage.h"

void BalanceStage::setBalance (float balance) noexcept
{
    // Written so that NaN, failing every comparison, ends at -1.
    const auto p = balance > 1.0f ? 1.0f : (balance >= -1.0f ? balance : -1.0f);
    value = p;

    if (p > 0.0f)
    {
        m1 = 1.0f - p;
        m2 = 0.0f;
        m3 = p / 2.0f;
        m4 = (1.0f - p + 1.0f) / 2.0f;
    }
    else
    {
        const auto b = p + 1.0f;
        m1 = (b + 1.0f) / 2.0f;
        m2 = (1.0f - b) / 2.0f;
        m3 = 0.0f;
        m4 = b;
    }
}

void BalanceStage::process (float* left, float* right, int numSamples) const noexcept
{
    const auto a = m1.load (std::memory_order_relaxed);
    const auto b = m2.load (std::memory_order_relaxed);
    const auto c = m3.load (std::memory_order_relaxed);
    const auto d = m4.load (std::memory_order_relaxed);

    // Both outputs of a sample come from the inputs of that same sample.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        left[i] = a * l + b * r;
        right[i] = c * l + d * r;
    }
}
