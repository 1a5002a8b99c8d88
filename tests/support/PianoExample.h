#pragma once

#include "support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace testsupport
{
/** The bundled piano example, stereo, at its own rate (returned through sampleRate);
    empty when it cannot be read. */
inline juce::AudioBuffer<float> readPianoExample (double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (testsupport::sourceDirectory().getChildFile ("resources/examples/piano-example.flac")));

    if (reader == nullptr)
        return {};

    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace testsupport
