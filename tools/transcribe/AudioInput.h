#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** An audio file opened for the analysis. */
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader; // none when the file cannot be read or analysed
    juce::String problem;                            // why not, then
    juce::String warning;                            // a length field or chunk the analysis does not follow, or empty

    /** The frames to analyse: all the header claims, or the whole frames the file holds
        when it holds fewer. */
    juce::int64 frames = 0;
};

/** Opens an audio file for the analysis; messages call it by the name given.

    A WAV, RF64 or AIFF file is read as its chunks say, walked here: its first data chunk,
    wherever the format chunk sits, cut to the whole frames it holds when its header claims
    more (with a warning, unless the header said "length unknown"); a data chunk that
    claims less than the data following it, a second data chunk, or a second format chunk
    that disagrees with the first gives a warning. Samples of 1 to 32 bits are read as the
    whole bytes that hold them (12-bit as 16, 20-bit as 24). A file whose chunks make no
    sense is refused. A FLAC or Ogg Vorbis file, whatever its name, is read by the tool's
    own readers (PlacedFlacReader, ChainedOggReader): as long as its frames hold, with a
    warning when its header claims more or, for FLAC, naming the span that damage turned to
    silence. Any other file is refused.

    Refused: a file without audio, with samples or frames the framework cannot read (float
    samples other than 32-bit, integers over 32 bits), with a sample rate below 1000 Hz,
    with a header claiming more than a compressed file can hold, or with half a second or
    less to analyse (which gives no notes).
*/
AudioInput openAudioInput (const juce::File& file, const juce::String& name);
