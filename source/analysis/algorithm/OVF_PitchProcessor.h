/*
 * Declares the note-model processor, whose framing is fixed in compile-time constants that the
 * AAudioToPitch getters return unchanged.
 */
#pragma once

#include "analysis/notes/AAudioToPitch.h"

#include <juce_core/juce_core.h>

/** The framing of the note models: 16,000 Hz, frames of 384 samples (24 ms), 88
    pitch rows from A0 (MIDI 21, 27.5 Hz), 768 leading zero samples.

    Stateless: any thread may use one instance.
*/
class OVF_PitchProcessor : public AAudioToPitch
{
public:
    OVF_PitchProcessor() = default;

    /* 768 samples at 16,000 Hz are 0.048 s, which is two frames of 384 samples. */
    static constexpr std::int32_t latencySamples = 768;
    static constexpr double sampleRate = 16000.0;
    static constexpr std::int32_t numPitches = 88;
    static constexpr std::int32_t hopSize = 384;
    /* The frequency of row 0 in binToFrequency. */
    static constexpr double minFrequency = 27.5;

    std::int32_t getLatencySamples() const override { return latencySamples; }
    double getSampleRate() const override { return sampleRate; }
    /* One cell per pitch per frame: 10 frames give 880 cells. */
    std::int32_t getNumCells (std::int32_t frames) const override { return frames * numPitches; }
    std::int32_t getNumPitches() const override { return numPitches; }
    std::int32_t getHopSize() const override { return hopSize; }
    double getMinFrequency() const override { return minFrequency; }
    double binToFrequency (std::int32_t binsPerSemitone, std::int32_t row) const override;
    /* 384 / 16,000 gives 0.024 s per frame. */
    double getFrameDuration() const override { return hopSize / sampleRate; }
    bool hasOption9() const override { return false; }
    std::shared_ptr<APitchActivationsToNotes> createDecoder() const override;
    bool processByName (const float* samples, std::int32_t count, float value,
                        const std::string& algorithmName, OutputResults& results) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVF_PitchProcessor)
};
