#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** How both global states, the ARA document controller's and the non-ARA one, run their
    background analyses: the names their tasks report under and how often finished ones are
    collected. */
namespace AnalysisScheduling
{
inline constexpr int collectionIntervalMs = 200;
inline constexpr std::size_t maxRunningSpectrogramTasks = 5;

inline const juce::String noteTaskName ("AudioToMidi");
inline const juce::String spectrogramTaskName ("Spectrogram");
} // namespace AnalysisScheduling
