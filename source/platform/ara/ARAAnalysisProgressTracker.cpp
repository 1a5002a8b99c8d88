#include "platform/ara/ARAAnalysisProgressTracker.h"

namespace ara
{
void ARAAnalysisProgressTracker::notifyStarted() noexcept
{
    // A new analysis starts from 0: a value left over from the previous one is not its own.
    progressPending.store (false, std::memory_order_relaxed);
    latestProgress.store (0.0f, std::memory_order_relaxed);
    startCount.fetch_add (1, std::memory_order_release);
}

void ARAAnalysisProgressTracker::notifyUpdated (float progress) noexcept
{
    latestProgress.store (juce::jlimit (0.0f, 1.0f, std::isfinite (progress) ? progress : 0.0f), std::memory_order_relaxed);
    progressPending.store (true, std::memory_order_release);
}

void ARAAnalysisProgressTracker::notifyCompleted() noexcept
{
    completionCount.fetch_add (1, std::memory_order_release);
}
} // namespace ara
