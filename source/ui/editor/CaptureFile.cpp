/*
 * Names capture WAV files after the time the capture starts and makes sure their folder exists and
 * accepts writes.
 */
#include "ui/editor/CaptureFile.h"

namespace CaptureFile
{
juce::String nameFor (juce::Time startTime)
{
    const auto when = startTime.toString (true, true, true, false).replaceCharacter (':', '-').replaceCharacter (' ', '_');
    return "Zerno_" + when + ".wav";
}

juce::File makeFile (const juce::File& folder, juce::Time startTime)
{
    const auto name = nameFor (startTime);
    // The ".wav" is stripped to get the stem; with the last argument true, a taken name gets a
    // number in brackets.
    return folder.getNonexistentChildFile (name.upToLastOccurrenceOf (".", false, false), ".wav", true);
}

juce::Result prepareFolder (const juce::File& folder)
{
    // A default-constructed juce::File, with an empty path, means no folder is set.
    if (folder == juce::File())
        return juce::Result::fail ("no capture folder is set");

    if (! folder.isDirectory())
    {
        if (const auto made = folder.createDirectory(); made.failed())
            return made;
    }

    // A folder can exist and still refuse new files (permissions, a read-only mount).
    if (! folder.hasWriteAccess())
        return juce::Result::fail ("the folder cannot be written into");

    return juce::Result::ok();
}
} // namespace CaptureFile
