#pragma once

#include <juce_core/juce_core.h>

/** Where a new capture is written: a WAV file in the capture folder, named after the
    local time the capture starts. Message thread.
*/
namespace CaptureFile
{
/** "Zerno_" and the local date and time with seconds in 12-hour form, with every ":"
    written as "-" and every blank as "_", then ".wav": Zerno_7_Mar_2026_1-05-09pm.wav. */
juce::String nameFor (juce::Time startTime);

/** The folder's child of that name, or, when such a file exists, the folder's next free
    name with a number in brackets before ".wav". */
juce::File makeFile (const juce::File& folder, juce::Time startTime);

/** Creates the folder, with any missing parents, when it does not exist; fails when it
    cannot be made or written into. */
juce::Result prepareFolder (const juce::File& folder);
} // namespace CaptureFile
