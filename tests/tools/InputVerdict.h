#pragma once

#include "AudioInput.h"
#include "InputReading.h"

#include <juce_core/juce_core.h>

#include <vector>

/** What the transcription tool makes of an input named "input", read from memory. */
struct InputVerdict
{
    juce::String verdict;       // "N samples[; warning...]", or the refusal
    std::vector<float> samples; // what a second reading hands the analysis
};

inline InputVerdict judgeInput (const juce::MemoryBlock& bytes)
{
    MemoryBytes memory (bytes.getData(), bytes.getSize());
    const auto input = scanAudioInput (memory, "input");

    if (input.problem.isNotEmpty())
        return { input.problem, {} };

    InputVerdict judged { juce::String (input.samples) + " samples", std::vector<float> ((size_t) input.samples) };

    for (const auto& warning : input.warnings)
        judged.verdict << "; " << warning;

    InputReading reading (memory, "input");

    if (auto* audio = reading.getAudio())
        judged.samples.resize ((size_t) audio->read (judged.samples.data(), (int) judged.samples.size()));

    return judged;
}
