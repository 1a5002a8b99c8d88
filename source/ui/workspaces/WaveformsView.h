#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NoteEditor;

/** The strip of the workspace that holds the edited track's waveform row, one row
    under the other, and says what to do while it holds none. The mouse wheel over it
    scrolls and zooms as over the note editor. Message thread.
*/
class WaveformsView : public juce::Component
{
public:
    WaveformsView();

    /** The note editor that takes the strip's wheel events; the workspace sets it once. */
    void setNoteEditor (NoteEditor* editor) noexcept { noteEditor = editor; }

    /** Places the rows one under the other at full width, each rowHeight pixels high or
        what is left. */
    void layoutRows();

    const juce::String& getEmptyText() const noexcept { return emptyText; }

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    static constexpr int rowHeight = 80;

protected:
    explicit WaveformsView (const juce::String& textWhileEmpty);

private:
    const juce::String emptyText;
    NoteEditor* noteEditor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformsView)
};

/** The waveform strip of the capture workflow: the same strip, with its own hint. */
class WaveformsViewNonAra : public WaveformsView
{
public:
    WaveformsViewNonAra();
};
