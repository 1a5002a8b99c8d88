/*
 * Plays one sampler sound at a pitch shifted from its root. startNote sets the read step from the
 * note and the pitch wheel. renderNextBlock walks the sample by that step with linear
 * interpolation and adds the result into the output, scaled by velocity and the envelope. The
 * voice frees itself once the read position passes the sample's end, or at once when the sound has
 * no data. A tail-off only starts the release.
 */
#include "playback/synth/VorlSamplerVoice.h"

#include <cmath>

bool VorlSamplerVoice::canPlaySound (juce::SynthesiserSound* candidate)
{
    return dynamic_cast<VorlSamplerRerer*> (candidate) != nullptr;
}

void VorlSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* newSound, int pitchWheelPosition)
{
    auto* samplerSound = dynamic_cast<VorlSamplerRerer*> (newSound);

    if (samplerSound == nullptr)
        return;

    sound = samplerSound;
    wheel = pitchWheelPosition;
    sourcePosition = 0.0;
    // Velocity becomes the gain of both channels.
    leftGain = rightGain = velocity;
    updateStep (midiNoteNumber);

    envelope.reset();
    // A sound without its own rate falls back to the output rate.
    envelope.setSampleRate (sound->getSourceSampleRate() > 0.0 ? sound->getSourceSampleRate() : getSampleRate());
    envelope.setParameters (sound->getEnvelopeParameters());
    envelope.noteOn();
}

void VorlSamplerVoice::updateStep (int midiNoteNumber)
{
    const auto outputRate = getSampleRate();

    // While there is no sound or output rate, the previous step is kept.
    if (sound == nullptr || outputRate <= 0.0)
        return;

    // The wheel spans two semitones either way.
    const auto semitones = (midiNoteNumber - sound->getRootNote()) + (wheel - 8192) / 4096.0;
    // With root 66, note 60 and the wheel centred at 8192, semitones is −6 and step is 2^(−0.5) ≈
    // 0.707 when the two rates match.
    step = (float) (std::pow (2.0, semitones / 12.0) * sound->getSourceSampleRate() / outputRate);
}

void VorlSamplerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // The voice keeps its note until the sample ends; the synthesiser steals released voices first.
        envelope.noteOff();
        return;
    }

    // Clearing the note is what tells the synthesiser the voice is free.
    clearCurrentNote();
    sound = nullptr;
    envelope.reset();
}

void VorlSamplerVoice::pitchWheelMoved (int newValue)
{
    wheel = newValue;

    // An idle voice only stores the wheel, and startNote uses it for the next note.
    if (isVoiceActive())
        updateStep (getCurrentlyPlayingNote());
}

void VorlSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (sound == nullptr)
        return;

    const auto* data = sound->getAudioData();

    if (data == nullptr)
    {
        // Nothing to play: free the voice rather than hold it until it is stolen.
        stopNote (0.0f, false);
        return;
    }

    if (output.getNumChannels() == 0)
        return;

    const auto length = (double) sound->getLength();

    // After the release has faded, the voice only runs to the sample's end: skip the arithmetic.
    if (! envelope.isActive())
    {
        // The position keeps advancing while silent, so the voice is freed at the sample's end
        // just as if it were audible.
        sourcePosition += (double) step * numSamples;

        if (sourcePosition > length)
            stopNote (0.0f, false);

        return;
    }

    const auto* inLeft = data->getReadPointer (0);
    // A mono sample feeds both sides.
    const auto* inRight = data->getNumChannels() > 1 ? data->getReadPointer (1) : inLeft;
    auto* outLeft = output.getWritePointer (0, startSample);
    auto* outRight = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        // The end check runs after each step, so p is at most length here and p + 1 reads at most
        // one guard frame.
        const auto p = (int) sourcePosition;
        const auto a = (float) (sourcePosition - p);
        const auto e = envelope.getNextSample();
        const auto left = (inLeft[p] * (1.0f - a) + inLeft[p + 1] * a) * leftGain * e;
        const auto right = (inRight[p] * (1.0f - a) + inRight[p + 1] * a) * rightGain * e;

        if (outRight != nullptr)
        {
            outLeft[i] += left;
            outRight[i] += right;
        }
        else
        {
            // A mono output gets the average of the two sides.
            outLeft[i] += (left + right) * 0.5f;
        }

        sourcePosition += step;

        if (sourcePosition > length)
        {
            stopNote (0.0f, false);
            break;
        }
    }
}
