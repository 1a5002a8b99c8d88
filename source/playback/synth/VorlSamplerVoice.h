#pragma once

#include "playback/synth/VorlSamplerRerer.h"

/** Plays a VorlSamplerRerer with linear interpolation, pitch shifted from the sound's
    root note, under an ADSR envelope that runs at the sample's own rate.
    Called by the synthesiser: note and wheel messages and rendering on the audio thread.
*/
class VorlSamplerVoice final : public juce::SynthesiserVoice
{
public:
    VorlSamplerVoice() = default;
    ~VorlSamplerVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newValue) override;
    void controllerMoved (int, int) override {}

    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    /** Source frames advanced per output sample. */
    float getStep() const noexcept { return step; }

private:
    void updateStep (int midiNoteNumber);

    double sourcePosition = 0.0;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    juce::ADSR envelope;
    VorlSamplerRerer* sound = nullptr;
    float step = 1.0f;
    int wheel = 8192;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlSamplerVoice)
};
