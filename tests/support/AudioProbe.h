#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace AudioProbe
{
/** The magnitude of one frequency in a Hann-windowed stretch of samples (Goertzel),
    normalised so a full-scale sine at that frequency gives about 0.5.
*/
double toneMagnitude (const float* samples, int count, double frequency, double sampleRate);

/** The equal-tempered frequency of a MIDI note (A4 = 440 Hz). */
double noteFrequency (int midiNote);

/** The largest absolute sample of one channel over a range. */
float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count);

/** The root-mean-square level of one channel over a range. */
double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count);
} // namespace AudioProbe
