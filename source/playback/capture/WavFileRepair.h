#pragma once

#include <juce_core/juce_core.h>

/** Fits the sizes in a RIFF WAVE file's header to the whole frames its data chunk really
    holds, cutting a partial frame off the end. For a file whose writing stopped part-way
    (a full disk), so that readers see exactly the audio that reached the disk.
    Returns the number of frames the file holds afterwards, or -1 when the file is not a
    plain RIFF WAVE file with the data chunk last, or could not be changed.
    Any thread but the audio thread; nothing else may be writing the file.
*/
juce::int64 fitWavDataToFile (const juce::File& file);
