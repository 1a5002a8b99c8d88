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

/** Why the framework's WAV and AIFF readers cannot read frames of these channels and
    samples, or empty. They decode 8, 16, 24 and 32-bit integers and 32-bit floats only
    (any other size they leave as silence, and a float of another size they read as
    integers), and loop without end over a frame larger than they copy in one step. */
juce::String findUnreadableFrames (juce::uint64 channels, juce::uint64 bitsPerSample, bool isFloat);

/** Why the reader's frames cannot be read, or empty: for a WAV or AIFF reader, its frames
    as findUnreadableFrames() judges them, as in "1441 channels of 32-bit audio; at most
    1440 channels of 32-bit audio can be read"; for a compressed one (whose decoder gives
    any sample size), a frame larger than the framework's readers copy in one step. To be
    asked before the first read; any thread. */
juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader);

/** Why the frames of the file the reader reads cannot be read, or empty: for a WAV or RF64
    file, first the samples its own fmt chunk claims (the one the reader keeps: over 64
    bits a sample the reader makes up a smaller size, which may pass), then the reader's
    frames as above. */
juce::String findUnreadableFrameSize (const juce::AudioFormatReader& reader, juce::InputStream& file);
