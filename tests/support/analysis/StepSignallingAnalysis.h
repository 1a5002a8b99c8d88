#pragma once

#include "analysis/algorithm/ZernoProcessingAlgorithm.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <utility>

namespace testsupport
{
/** Passes every call on to other callbacks (a task's) and signals an event at the first
    cancel check after a given progress step: the analysis has then decided to go on to
    the stage after that step (after 0.15, the model run). */
class StepSignallingCallbacks final : public ZernoAnalysisCallbacks
{
public:
    StepSignallingCallbacks (ZernoAnalysisCallbacks& callbacksToCall, float stepToSignal, juce::WaitableEvent& eventToSignal)
        : callbacks (callbacksToCall), step (stepToSignal), stepPassed (eventToSignal)
    {
    }

    void analysisStarted() override { callbacks.analysisStarted(); }
    void analysisCompleted() override { callbacks.analysisCompleted(); }

    void analysisProgress (float fraction) override
    {
        callbacks.analysisProgress (fraction);
        atStep = fraction == step;
    }

    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override
    {
        return callbacks.readSamples (startSample, numSamples, channelBuffers);
    }

    bool isCancelled() override
    {
        const auto cancelled = callbacks.isCancelled();

        if (std::exchange (atStep, false))
            stepPassed.signal();

        return cancelled;
    }

private:
    ZernoAnalysisCallbacks& callbacks;
    const float step;
    juce::WaitableEvent& stepPassed;
    bool atStep = false;
};

/** An analysis that tells its caller, through stepPassed, when it went on from a progress
    step (see StepSignallingCallbacks), and keeps the result it returned last. */
template <typename Analysis>
class StepSignallingAnalysis final : public Analysis
{
public:
    template <typename... AnalysisArguments>
    explicit StepSignallingAnalysis (float stepToSignal, AnalysisArguments&&... arguments)
        : Analysis (std::forward<AnalysisArguments> (arguments)...), step (stepToSignal)
    {
    }

    std::shared_ptr<AAudioToPitch::OutputResults> process (ZernoAnalysisCallbacks& callbacks, std::int64_t start,
                                                           std::int64_t count, double sampleRate, std::int32_t channels,
                                                           const PitchProfile* profile, bool tuning) override
    {
        StepSignallingCallbacks signalling (callbacks, step, stepPassed);
        lastResult = Analysis::process (signalling, start, count, sampleRate, channels, profile, tuning);
        return lastResult;
    }

    juce::WaitableEvent stepPassed;
    std::shared_ptr<AAudioToPitch::OutputResults> lastResult;

private:
    const float step;
};
} // namespace testsupport
