/*
 * Measures test audio: toneMagnitude runs a Hann-windowed Goertzel filter to read the level of one
 * frequency, noteFrequency maps a MIDI note to its equal-tempered pitch, and peak and rms read the
 * level of one channel over a range. The functions share no state.
 */
#include "support/AudioProbe.h"

#include <cmath>

namespace AudioProbe
{
double toneMagnitude (const float* samples, int count, double frequency, double sampleRate)
{
    const auto omega = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto coefficient = 2.0 * std::cos (omega);
    double previous = 0.0, beforePrevious = 0.0, windowSum = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (count - 1));
        // Each sample is windowed before it enters the recurrence. previous and beforePrevious
        // hold the filter's last two states.
        const auto current = samples[i] * window + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        windowSum += window;
    }

    // Squared magnitude from the final two states. The max below keeps a slightly negative
    // rounding result out of the square root.
    const auto power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return std::sqrt (std::max (0.0, power)) / windowSum;
}

double noteFrequency (int midiNote)
{
    // Note 69 gives 440 Hz, and note 81, an octave up, gives 880 Hz.
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    return buffer.getMagnitude (channel, start, count);
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    const auto* data = buffer.getReadPointer (channel, start);
    double sum = 0.0;

    for (int i = 0; i < count; ++i)
        sum += (double) data[i] * data[i];

    // An empty range gives 0 instead of dividing by zero.
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}
} // namespace AudioProbe
