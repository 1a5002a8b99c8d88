#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

/** An in-memory audio "file": each channel's samples come from a function of the frame
    index, and reads that reach failFromFrame or beyond fail, as a damaged file would. */
class SyntheticAudioReader : public juce::AudioFormatReader
{
public:
    using SampleFunction = std::function<float (juce::int64 frame, int channel)>;

    SyntheticAudioReader (double rate, int channels, juce::int64 length, SampleFunction function,
                          juce::int64 failFromFrame = -1);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** A sine of this frequency and amplitude on every channel. */
    static SampleFunction sine (double hz, double rate, float amplitude = 0.5f);

    /** A plucked tone with harmonics every half second, up and down the C major scale
        from C4, so that notes are found all along the audio. */
    static SampleFunction melody (double rate);

private:
    SampleFunction sampleAt;
    juce::int64 failFrom;
};
