#pragma once

#include "LibavPointers.h"

#include <juce_core/juce_core.h>

/** An input opened through FFmpeg's libraries: its demuxer, and the decoder of the audio
    stream FFmpeg's own tools would take.

    Only demuxers of audio files and of containers that carry audio are used, never one
    that opens other files or addresses (playlists, concatenation, image sequences): the
    input is the one thing read, through the I/O context given, and any other open is
    refused. The format is probed first, so that one the tool does not read is named.
*/
struct OpenedAudioStream
{
    libav::FormatContext format;
    libav::CodecContext decoder;
    AVStream* stream = nullptr;      // the audio stream decoded
    int audioStreams = 0;            // in the input
    bool chained = false;            // links may follow each other, each with its own time (Ogg)
    juce::String problem;            // why the input cannot be read, when format or decoder is null
};

/** Opens the input that io reads; messages call it by the name given. */
OpenedAudioStream openAudioStream (AVIOContext& io, const juce::String& name);

/** The libraries as the tool uses them: their messages unseen (the tool says what went
    wrong in its own words) and every allocation capped. Done once, by openAudioStream. */
void configureLibraries();
