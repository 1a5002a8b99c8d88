#pragma once

#include <atomic>

/** Moves a stereo signal with the track's audio balance through a 2x2 mixing matrix:
    a positive balance attenuates the left side and folds half of what it loses into the
    right one, a negative balance the reverse; 0 is the identity.

    The message thread sets the balance; the audio thread processes blocks. The five
    values are single atomics, not one unit: a block may see a mixed matrix once.
*/
class BalanceStage
{
public:
    BalanceStage() = default;

    /** Sets the balance, clamped to -1..1 (NaN gives -1). Message thread. */
    void setBalance (float balance) noexcept;

    /** The balance last set. Any thread. */
    float getBalance() const noexcept { return value.load (std::memory_order_relaxed); }

    /** L' = m1 L + m2 R, R' = m3 L + m4 R per sample. Audio thread; real-time safe. */
    void process (float* left, float* right, int numSamples) const noexcept;

private:
    std::atomic<float> value { 0.0f };
    std::atomic<float> m1 { 1.0f };
    std::atomic<float> m2 { 0.0f };
    std::atomic<float> m3 { 0.0f };
    std::atomic<float> m4 { 1.0f };
};
