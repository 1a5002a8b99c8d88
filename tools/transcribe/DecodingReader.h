#pragma once

#include "DecodedFrameQueue.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** A reader over a decoder that only goes forward: frames are decoded ahead into a queue
    and handed out from it, silence past the stream's end; a read further back decodes
    again from the start. One thread at a time.
*/
class DecodingReader : public juce::AudioFormatReader
{
public:
    using juce::AudioFormatReader::AudioFormatReader;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

protected:
    /** Goes back to the stream's first frame with an empty queue; false when it cannot. */
    virtual bool restart() = 0;

    /** Decodes on into the queue, or sets ended at the stream's end. */
    virtual void decodeMore() = 0;

    DecodedFrameQueue ready;
    bool ended = false;
};
