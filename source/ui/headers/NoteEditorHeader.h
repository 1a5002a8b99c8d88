#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "noteeditor/export/MidiFileExporter.h"
#include "platform/ScopedMessageBox.h"
#include "plugin/settings/AppSettings.h"
#include "ui/headers/MidiDragSourceControl.h"
#include "ui/headers/TrackHeader.h"
#include "ui/widgets/InfoButton.h"
#include "ui/widgets/RotaryKnob.h"

#include <memory>

/** The column beside the note editor: gesture help, the MIDI drag-out, "Save MIDI",
    the sensitivity knob of the edited track and, along the right edge, the vertical
    piano. The export controls follow the track's MIDI layer: hidden notes cannot be
    saved or dragged; the help follows the mouse-wheel setting. Message thread.
*/
class NoteEditorHeader : public TrackHeader,
                         public PitchModel::Listener,
                         private AppSettings::Listener
{
public:
    /** The piano is owned from here on; the exporter, model and settings are borrowed. */
    NoteEditorHeader (MidiFileExporter&, PitchModel&, AppSettings&, std::unique_ptr<juce::Component> piano);
    ~NoteEditorHeader() override;

    /** Shows the named track's sensitivity and export state; empty for none. */
    void setEditingTrack (const juce::String& trackName);
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }

    void resized() override;

    /** Writes the notes to the chosen file (the save dialog's answer); a file with an
        empty name is a cancelled dialog. A failed write shows a warning. */
    void saveToChosenFile (const juce::File& chosen);

    /** Writes the notes to a fresh "Zerno_export.mid" in this process's private
        temporary folder and returns its path; empty when nothing was written. */
    juce::String writeDragFile();

    /** The warning shown last, while it is open. */
    const ScopedMessageBox& getWarning() const noexcept { return warning; }

    // PitchModel::Listener
    void layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible) override;
    void groupSettingChanged (const juce::String& group, std::int32_t scope, std::int32_t setting, float value, const juce::String& text) override;
    void profileChanged (const juce::String& group, const PitchProfile*) override;

    InfoButton& getHelpButton() noexcept { return helpButton; }
    MidiDragSourceControl& getDragControl() noexcept { return dragControl; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    RotaryKnob& getKnob() noexcept { return knob; }
    juce::Label& getKnobLabel() noexcept { return knobLabel; }
    juce::Component& getPiano() noexcept { return *piano; }

    /** The gesture help for a "MouseWheelAction" value (0 zoom, 1 scroll). */
    static juce::String getHelpText (int mouseWheelAction);

private:
    void settingsChanged() override;
    void chooseFileAndSave();
    void showWarning (const juce::String& title, const juce::String& message);
    bool isEditingGroup (const juce::String& group) const;
    int findEditingGroup() const;

    PitchModel& pitchModel;
    MidiFileExporter& exporter;
    AppSettings& settings;
    std::unique_ptr<juce::FileChooser> fileChooser;
    InfoButton helpButton;
    MidiDragSourceControl dragControl;
    juce::TextButton saveButton { "Save MIDI" };
    RotaryKnob knob;
    juce::Label knobLabel { "Sensitivity", "Sensitivity" };
    std::unique_ptr<juce::Component> piano;
    juce::String editingTrack;
    ScopedMessageBox warning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteEditorHeader)
};
