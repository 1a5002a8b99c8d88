#pragma once

#include <juce_core/juce_core.h>

/** A folder of this process inside the system's temporary folder that only the user
    can enter, for files handed to other applications (the MIDI drag-out). Never a fixed
    shared path: another user cannot plant a file or a link there first.

    Made on first use, made again when something removed it, and deleted with its
    contents when the module unloads. Message thread.
*/
class PrivateTempFolder
{
public:
    /** The folder, or a null file when it cannot be made or is not ours alone. */
    static juce::File get();

    /** True when the path is a real folder (no link) owned by this user that no one
        else may enter. */
    static bool isPrivateFolder (const juce::File& folder);

private:
    PrivateTempFolder() = default;
    ~PrivateTempFolder();

    juce::File getOrCreate();

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PrivateTempFolder)
};
