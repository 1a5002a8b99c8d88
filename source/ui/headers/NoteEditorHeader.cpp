/*
 * Builds the notes panel's header: help, MIDI drag and save controls, a sensitivity knob and the
 * piano. The knob writes the note-start setting of the editing track's group and follows that
 * group's setting and profile changes from the pitch model. Saving goes through an asynchronous
 * file chooser, and dragging writes a temporary file; both use the MIDI exporter and report
 * failure in a warning. setEditingTrack must run for the controls to reflect a track.
 */
#include "ui/headers/NoteEditorHeader.h"

#include "model/Identifiers.h"
#include "noteeditor/editor/TrackGroupLookup.h"
#include "platform/PrivateTempFolder.h"
#include "plugin/logging/Logging.h"
#include "plugin/settings/AppSettings.h"

juce::String NoteEditorHeader::getHelpText (int mouseWheelAction)
{
    // Shift swaps what the wheel does, so the two wheel lines follow the setting.
    const auto wheelZooms = mouseWheelAction == 0;
    const juce::String scrollWith (wheelZooms ? "Shift + mouse-wheel" : "mouse-wheel");
    const juce::String zoomWith (wheelZooms ? "mouse-wheel" : "Shift + mouse-wheel");

    return "Use the following methods to scroll and zoom the Viewer:\n"
           "  + Pan : Ctrl + Shift + left-mouse-drag\n"
           "  + Scroll horizontally: " + scrollWith + "\n"
           "  + Zoom  : use sliders near scrollbars\n"
           "  + Zoom horizontally: " + zoomWith + "; pinch\n"
           "  + Zoom vertically: Ctrl + Shift + mouse-wheel; pinch\n"
           "  + Zoom into a specific region: Ctrl + Alt + mouse-drag rectangle\n"
           "  + Play midi note : Alt/Option + click";
}

namespace
{
constexpr float initialSensitivity = 0.3f;
}

NoteEditorHeader::NoteEditorHeader (MidiFileExporter& midiExporter, PitchModel& model, AppSettings& appSettings,
                                    std::unique_ptr<juce::Component> pianoComponent)
    : TrackHeader ("Notes"), pitchModel (model), exporter (midiExporter), settings (appSettings), piano (std::move (pianoComponent))
{
    jassert (piano != nullptr);

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Sensitivity runs from 0.1 to 0.95 in steps of 0.001.
    knob.setRange (0.1, 0.95, 0.001);
    // The rotary arc runs from 1.25π to 2.75π, a 270° sweep with its gap at the bottom, and it
    // stops at its ends.
    knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    knob.setValue (initialSensitivity, juce::sendNotificationAsync);
    knob.setDoubleClickReturnValue (true, initialSensitivity);
    knob.setChangeNotificationOnlyOnRelease (false);
    knob.setPopupDisplayEnabled (false, false, nullptr, 2000);
    knob.setTooltip ("Controls the sensitivity (or probability) for detecting a midi note (higher values produce fewer results).");
    // Each turn writes the note start of the group found for the current editing track at that
    // moment.
    knob.onValueChange = [this] { pitchModel.setNoteStart (findEditingGroup(), (float) knob.getValue(), true); };

    saveButton.setTooltip ("Save midi to a midi file.");
    saveButton.onClick = [this] { chooseFileAndSave(); };

    dragControl.setTooltip ("Drag from here into DAW to import midi into DAW.");
    // The drag control calls back here on each press, so every drag carries the notes of that
    // moment.
    dragControl.fileProvider = [this] { return writeDragFile(); };

    saveButton.setEnabled (true);
    dragControl.setEnabled (true);

    for (auto* child : std::initializer_list<juce::Component*> { &helpButton, &dragControl, &saveButton, &knob, &knobLabel, piano.get() })
        addAndMakeVisible (child);

    // The help text is set now and again on every settings change, so it follows the wheel
    // setting.
    helpButton.setInfoText (getHelpText (settings.getMouseWheelAction()));
    settings.addListener (this);
    pitchModel.addListener (this);
}

NoteEditorHeader::~NoteEditorHeader()
{
    pitchModel.removeListener (this);
    settings.removeListener (this);
}

void NoteEditorHeader::settingsChanged()
{
    helpButton.setInfoText (getHelpText (settings.getMouseWheelAction()));
}

int NoteEditorHeader::findEditingGroup() const
{
    return findTrackGroupIndex (pitchModel, editingTrack);
}

bool NoteEditorHeader::isEditingGroup (const juce::String& group) const
{
    return group == PitchModel::stripKeySeparator (editingTrack);
}

void NoteEditorHeader::setEditingTrack (const juce::String& trackName)
{
    editingTrack = trackName;
    // The group index is looked up once and used for the knob value, the profile default and the
    // MIDI visibility.
    const auto index = findEditingGroup();

    knob.setValue (pitchModel.getGroupFloat (index, IDs::NoteStart), juce::dontSendNotification);

    // A profile that is not found leaves the knob's double-click value unchanged.
    if (const auto* profile = pitchModel.getProfile (pitchModel.getGroupString (index, IDs::Profile).toStdString()))
        knob.setDoubleClickReturnValue (true, profile->sensitivity);

    // Reuses the visibility handler to enable or disable the MIDI controls for the new track's
    // current ShowMidi state.
    layerVisibilityChanged (pitchModel.getGroupString (index, IDs::GroupName), PitchModel::midiKind,
                            pitchModel.getGroupBool (index, IDs::ShowMidi));
}

void NoteEditorHeader::layerVisibilityChanged (const juce::String& group, std::int32_t kind, bool visible)
{
    // Only the MIDI layer of the editing group switches the drag, save and knob controls.
    if (kind != PitchModel::midiKind || ! isEditingGroup (group))
        return;

    dragControl.setEnabled (visible);
    saveButton.setEnabled (visible);
    knob.setEnabled (visible);
}

void NoteEditorHeader::groupSettingChanged (const juce::String& group, std::int32_t, std::int32_t setting, float value, const juce::String&)
{
    if (setting == PitchModel::noteStartSetting && isEditingGroup (group))
        knob.setValue (value, juce::dontSendNotification);
}

void NoteEditorHeader::profileChanged (const juce::String& group, const PitchProfile* profile)
{
    // Another track's profile must not change what a double-click returns here to.
    if (profile != nullptr && isEditingGroup (group))
        knob.setDoubleClickReturnValue (true, profile->sensitivity);
}

void NoteEditorHeader::resized()
{
    auto area = getLocalBounds();
    // The piano takes a 40-pixel strip on the right; the rest is trimmed by 6 pixels at the sides
    // and 4 at top and bottom.
    piano->setBounds (area.removeFromRight (40));

    area = area.withTrimmedLeft (6).withTrimmedRight (6).withTrimmedTop (4).withTrimmedBottom (4);
    const auto width = juce::jmax (0, area.getWidth());

    helpButton.setBounds (area.removeFromTop (20).removeFromRight (16).withSizeKeepingCentre (16, 16));
    area.removeFromTop (4);
    dragControl.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    saveButton.setBounds (area.removeFromTop (22));
    area.removeFromTop (20);

    // The knob is a square as wide as the trimmed column, grown by 7 pixels on each side; its
    // label is pulled up 10 pixels into that margin.
    knob.setBounds (area.removeFromTop (width).expanded (7));
    knobLabel.setBounds (area.removeFromTop (20).translated (0, -10));
}

void NoteEditorHeader::chooseFileAndSave()
{
    // The chooser is kept in a member so it stays alive while it runs asynchronously.
    fileChooser = std::make_unique<juce::FileChooser> ("Select file to save midi to", exporter.getDefaultMidiFile(),
                                                       "*.mid;*.midi", true, false);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::warnAboutOverwriting;

    // The SafePointer drops the result when the header has been deleted before the chooser
    // returns.
    fileChooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<NoteEditorHeader> (this)] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis != nullptr)
                                      safeThis->saveToChosenFile (chooser.getResult());
                              });
}

void NoteEditorHeader::saveToChosenFile (const juce::File& chosen)
{
    // A cancelled chooser gives a file with no name, and nothing is saved.
    if (chosen.getFileName().isEmpty())
        return;

    // The folder is remembered before the export, so it is kept even when writing fails.
    settings.setExportFolder (chosen.getParentDirectory().getFullPathName());

    // The exporter writes beside the target and replaces it only with a complete file.
    if (! exporter.exportMidiFile (chosen))
    {
        logLine ("ERROR: MIDI file not saved: " + chosen.getFullPathName());
        showWarning ("Midi Save Failed", "Failed to write the midi file.");
    }
}

juce::String NoteEditorHeader::writeDragFile()
{
    const auto folder = PrivateTempFolder::get();

    // A default-constructed File means no private temporary folder could be had; the empty path
    // returned makes the drag control do nothing.
    if (folder == juce::File())
    {
        logLine ("ERROR: no private temporary folder for the MIDI drag-out");
        showWarning ("Midi Drag Failed", "Failed to create temporary midi file.");
        return {};
    }

    // Only a file written now, with the notes of this moment, is dragged.
    const auto file = folder.getChildFile ("Zerno_export.mid");
    // The same file name is reused and overwritten on each drag; failure returns an empty path.
    return exporter.exportMidiFile (file) ? file.getFullPathName() : juce::String();
}

void NoteEditorHeader::showWarning (const juce::String& title, const juce::String& message)
{
    // With no display, for example in a headless run, the warning is only logged.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        logLine ("Alert not shown (no display): " + title + ": " + message);
        return;
    }

    // The box is held in the warning member, so a later warning replaces the earlier one and the
    // box goes away with the header.
    warning = ScopedMessageBox::show (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (TRANS (title))
                                          .withMessage (TRANS (message))
                                          .withButton (TRANS ("OK"))
                                          .withAssociatedComponent (this));
}
