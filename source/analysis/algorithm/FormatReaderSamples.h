#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads frames of a file through its reader as float, one buffer per channel of the
    file (integer formats are converted). False when the range is invalid or the reader
    fails. Analysis worker threads. */
bool readFormatReaderSamples (juce::AudioFormatReader& reader, juce::int64 startSample, juce::int64 numSamples,
                              float* const* channelBuffers);

/** The framework's WAV and AIFF readers copy at most this many bytes of a file a step,
    so a larger frame is read zero frames a step, without end. */
constexpr int maxFrameBytesReadInOneStep = 5760;

/** Why the reader's frames cannot be read, or empty: a frame (channels times sample size)
    larger than the framework's WAV and AIFF readers copy in one step, as in "1441 channels
    of 32-bit audio; at most 1440 channels of 32-bit audio can be read". Compressed formats
    have far fewer channels. To be asked before the first read; any thread. */
juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader);
