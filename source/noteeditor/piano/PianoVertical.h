#pragma once

#include "analysis/pitchmodel/PitchModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class NoteEditor;

/** The strip left of the note editor that names the note of every row of the piano roll
    and plays a pitch while it is pressed. It follows the note editor's note axis and
    visible rows, and shows a marker at the height of the mouse over the note editor.

    Message thread only.
*/
class PianoVertical : public juce::Component,
                      public PitchModel::Listener
{
public:
    /** All three are borrowed and must outlive the piano. */
    PianoVertical (NoteEditor& noteEditor, PitchModel& pitchModel, juce::MidiKeyboardState& keyboardState);

    /** Stops a note still sounding, so closing the editor during a press leaves none hanging. */
    ~PianoVertical() override;

    void setNoteEditor (NoteEditor& editor);

    /** The mouse's height over the note editor; moves the marker while the editor has layers. */
    void setMarkerY (int y);
    int getMarkerY() const noexcept { return markerY; }

    /** Spells the names with flats when the key signature in force at that time does. */
    void updateSpelling (double time);
    bool isUsingFlats() const noexcept { return useFlats; }

    /** The note the piano plays, or -99. */
    int getSoundingNote() const noexcept { return soundingNote; }
    bool isPanning() const noexcept { return panning; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    // PitchModel::Listener
    void layerVisibilityChanged (const juce::String&, std::int32_t, bool) override { repaint(); }
    void profileChanged (const juce::String&, const PitchProfile*) override { repaint(); }
    void groupColoursChanged() override { repaint(); }

    static constexpr int markerSize = 10;

private:
    void stopSoundingNote();
    juce::Rectangle<int> markerArea() const;

    juce::MidiKeyboardState& keyboardState;
    PitchModel& pitchModel;
    bool panning = false;
    NoteEditor* noteEditor;
    std::vector<std::int32_t> rowToMidi;
    int markerY = 0;
    int soundingNote = -99;
    bool useFlats = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoVertical)
};
