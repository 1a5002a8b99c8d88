#pragma once

#include "platform/ara/ARATypes.h"

#include <atomic>

namespace ara
{
/** Collects one audio source's analysis progress from worker threads without locks and
    hands it to the message thread at the next model-update round.

    Workers only touch atomics, so an analysis thread never waits on the message thread.
    Progress values are coalesced: a round reports each start and completion since the
    last round, in order, and the latest progress value of a running analysis when it is
    higher than the one last reported. Started and completed calls must balance.
*/
class ARAAnalysisProgressTracker
{
public:
    ARAAnalysisProgressTracker() = default;

    /** Any thread; lock-free. */
    void notifyStarted() noexcept;
    /** Any thread; lock-free. The value is clamped to 0 ... 1. */
    void notifyUpdated (float progress) noexcept;
    /** Any thread; lock-free. */
    void notifyCompleted() noexcept;

    /** Message thread: calls report (state, value) for everything since the last call. */
    template <typename Report>
    void deliver (Report&& report)
    {
        // Completions are read before starts, so an analysis that starts and ends between
        // the two loads is seen as started only, and finished at the next round.
        const auto completions = completionCount.load (std::memory_order_acquire);
        const auto starts = startCount.load (std::memory_order_acquire);
        const auto progressWaiting = progressPending.exchange (false, std::memory_order_acq_rel);
        const auto progress = latestProgress.load (std::memory_order_relaxed);
        jassert (completions <= starts);
        const auto balancedCompletions = juce::jmin (completions, starts);

        while (deliveredStarts != starts || deliveredCompletions != balancedCompletions)
        {
            if (deliveredStarts == deliveredCompletions)
            {
                ++deliveredStarts;
                lastDeliveredProgress = 0.0f;
                report (ARAAnalysisProgressState::started, 0.0f);
            }
            else if (deliveredCompletions != balancedCompletions)
            {
                ++deliveredCompletions;
                report (ARAAnalysisProgressState::completed, 1.0f);
            }
            else
            {
                break;
            }
        }

        if (deliveredStarts != deliveredCompletions && progressWaiting && progress > lastDeliveredProgress)
        {
            lastDeliveredProgress = progress;
            report (ARAAnalysisProgressState::updated, progress);
        }
    }

private:
    std::atomic<juce::uint32> startCount { 0 };
    std::atomic<juce::uint32> completionCount { 0 };
    std::atomic<float> latestProgress { 0.0f };
    std::atomic<bool> progressPending { false };

    // Message thread only.
    juce::uint32 deliveredStarts = 0;
    juce::uint32 deliveredCompletions = 0;
    float lastDeliveredProgress = 0.0f;

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<juce::uint32>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (ARAAnalysisProgressTracker)
};
} // namespace ara
