#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** What is wrong with an opened audio input before any sample is read, or empty: a
    length its header claims that the file cannot hold (damaged), or too few frames to
    analyse (half a second or less gives no notes).
*/
juce::String findAudioInputProblem (const juce::File& input, const juce::AudioFormatReader& reader, juce::int64 frames);

/** What is wrong with an output path before the analysis starts, or empty: once links
    are followed, a folder, a folder that does not exist or is a file, or something the
    system does not let this process write (with the system's reason).
*/
juce::String findOutputProblem (const juce::File& output);
