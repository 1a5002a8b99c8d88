#pragma once

#include <juce_core/juce_core.h>

/** Writes the edited track as a Standard MIDI File; what the note editor's header saves
    and drags out through. Message thread.
*/
class MidiFileExporter
{
public:
    virtual ~MidiFileExporter() = default;

    /** Writes the file; false when nothing was written (an existing file is then left as it was). */
    virtual bool exportMidiFile (const juce::File& file) = 0;

    /** The file a save dialog proposes. */
    virtual juce::File getDefaultMidiFile() = 0;
};
