#pragma once

#include "AudioInput.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What the transcription tool makes of an input named "input", read from memory. */
struct InputVerdict
{
    juce::String verdict;       // "N samples[; warning...]", or the refusal
    std::vector<float> samples; // what the analysis is handed
};

inline InputVerdict judgeInput (const juce::MemoryBlock& bytes)
{
    MemoryBytes memory (bytes.getData(), bytes.getSize());
    std::vector<float> kept;
    const auto input = scanAudioInput (memory, "input", [&kept] (const float* samples, int count)
    {
        kept.insert (kept.end(), samples, samples + count);
        return juce::String();
    });

    if (input.problem.isNotEmpty())
        return { input.problem, {} };

    InputVerdict judged { juce::String (input.samples) + " samples", std::move (kept) };

    for (const auto& warning : input.warnings)
        judged.verdict << "; " << warning;

    return judged;
}
