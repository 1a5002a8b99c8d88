/*
 * Serves reads from the decoded queue, and decodes again from the first frame when a read starts
 * behind it.
 */
#include "DecodingReader.h"

bool DecodingReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    if (startSampleInFile < ready.getStart() && ! restart())
        return false;

    ready.dropBefore (startSampleInFile);

    // Dropping after each decode keeps frames before the read from piling up, and once the stream
    // has ended copyTo supplies silence for the rest.
    while (! ended && ready.getEnd() < startSampleInFile + numSamples)
    {
        decodeMore();
        ready.dropBefore (startSampleInFile);
    }

    ready.copyTo (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    return true;
}
