#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads frames of a file through its reader as float, one buffer per channel of the
    file (integer formats are converted). False when the range is invalid or the reader
    fails. Analysis worker threads. */
bool readFormatReaderSamples (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numSamples,
                              float* const* channelBuffers);
