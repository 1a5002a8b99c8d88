#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Drag MIDI" patch: a press asks fileProvider for a MIDI file and drags it out
    of the plug-in to another application. Message thread.
*/
class MidiDragSourceControl : public juce::Label
{
public:
    MidiDragSourceControl();

    /** Writes the file to drag and returns its full path; an empty path means nothing
        was written. Unset until the owner binds it. */
    std::function<juce::String()> fileProvider;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    /** Hands the file to the system's drag and drop; the file is never moved. */
    virtual void startFileDrag (const juce::String& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragSourceControl)
};
