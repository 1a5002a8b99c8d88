#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** An audio file opened for the analysis. */
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader; // none when the file cannot be read or analysed
    juce::String problem;                            // why not, then
    juce::String warning;                            // a length field the file disagrees with, or empty

    /** The frames to analyse: all the header claims, or the whole frames the file holds
        when it holds fewer. */
    juce::int64 frames = 0;
};

/** Opens an audio file with the registered formats: by its name's extension, else by its
    content, and refuses one without audio, with a header claiming more than a compressed
    file can hold (damaged), or with half a second or less to analyse (which gives no notes). A WAV or AIFF whose header claims more than the file holds gives the frames
    it holds (and a warning unless the header said "length unknown"); a WAV data chunk
    claiming less than the data that follows it gives a warning.
*/
AudioInput openAudioInput (const juce::File& file, juce::AudioFormatManager& formats);
