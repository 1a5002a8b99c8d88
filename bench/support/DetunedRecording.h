/*
 * Writes a WAV of the given length into a temporary file at construction: each second is rendered
 * into a 44100-frame stereo buffer and appended through a 16-bit writer, which closes when the
 * constructor returns, and the file is removed with the object.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace benchsupport
{
/** A temporary 44.1 kHz stereo WAV file of piano-like tones tuned 20 cents sharp, so
    the analysis estimates and corrects its tuning. */
class DetunedRecording
{
public:
    explicit DetunedRecording (int seconds)
    {
        constexpr double rate = 44100.0;
        constexpr int block = 44100;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.getFile().createOutputStream().release(),
                                                                               rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, block);

        for (int second = 0; second < seconds; ++second)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto t = second + i / rate;
                const auto step = (int) (t * 4.0);
                // A new tone every quarter second: at t = 0.5 s, step 2 gives note 40 + 14 = 54,
                // and notes stay within 40 to 75.
                const auto note = 40 + (step * 7) % 36;
                const auto frequency = 440.0 * std::pow (2.0, (note - 69 + 0.2) / 12.0);
                const auto age = std::fmod (t, 0.25);
                double value = 0.0;

                for (int h = 1; h <= 4; ++h)
                    value += std::sin (2.0 * M_PI * frequency * h * age) * std::exp (-(2.0 + h) * age) / h;

                // Harmonic amplitudes sum to at most 1 + 1/2 + 1/3 + 1/4 ≈ 2.08, so the louder
                // left channel peaks near 0.52.
                buffer.setSample (0, i, (float) (0.25 * value));
                buffer.setSample (1, i, (float) (0.2 * value));
            }

            writer->writeFromAudioSampleBuffer (buffer, 0, block);
        }
    }

    juce::File getFile() const { return file.getFile(); }

private:
    juce::TemporaryFile file { ".wav" };
};
} // namespace benchsupport
