#pragma once

#include "ui/properties/PropertyGroupComponent.h"
#include "ui/settings/ZernoSettingsPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AppSettings;
class ZernoLookAndFeel;

/** The settings dialog's "General" tab: the waveform and MIDI note colours and the
    capture folder (non-ARA mode only) and the mouse-wheel behaviour. The rows edit the
    page's own values; nothing reaches the settings file before applySettings.
    Message thread only.
*/
class GeneralSettingsComponent : public juce::Component,
                                 public ZernoSettingsPage
{
public:
    /** settingsOwner is the component whose life bounds the settings (the editor view);
        a move question answered after it went still moves the files. */
    GeneralSettingsComponent (AppSettings& appSettings, bool showCapture, ZernoLookAndFeel& colours,
                              juce::Component* settingsOwner);
    ~GeneralSettingsComponent() override;

    void applySettings() override;

    /** Asks whether the captured files are to be moved from the old folder to the new
        one, and on "Yes" moves them, also when the dialog and the editor have closed
        meanwhile. Asynchronous. */
    void promptAndMoveCaptureFiles (const juce::File& oldFolder, const juce::File& newFolder);

    /** Moves the files directly inside the old folder into the new one. A name already
        taken in the new folder is never replaced, and a file that cannot be moved
        stays: both are returned (file names), each with an ERROR line. When the new
        folder is unusable, the old folder is stored again and nothing moves. */
    static juce::StringArray moveCaptureFiles (AppSettings& settings, const juce::File& oldFolder,
                                               const juce::File& newFolder);

    /** The one warning that lists the files left in the old folder. Asynchronous. */
    static void showFilesNotMoved (const juce::StringArray& fileNames, const juce::File& oldFolder,
                                   juce::Component* associatedComponent);

    static constexpr auto movedQuestionTitle = "Move Captured Audio Files";
    static constexpr auto notMovedTitle = "Captured Audio Files Not Moved";
    static constexpr auto folderNotChangedTitle = "Capture Folder Not Changed";

    juce::Value& getMidiNoteColourValue() noexcept { return midiNoteColour; }
    juce::Value& getWaveformColourValue() noexcept { return waveformColour; }
    juce::Value& getCaptureFolderValue() noexcept { return captureFolder; }
    juce::Value& getReverseWheelValue() noexcept { return reverseWheel; }
    juce::Value& getWheelActionValue() noexcept { return wheelAction; }
    PropertyGroupComponent& getGroup() noexcept { return group; }

    void resized() override;

private:
    void applyCaptureFolder();
    static void showWarning (const juce::String& title, const juce::String& message, juce::Component* associatedComponent);

    juce::Value midiNoteColour, waveformColour, captureFolder, reverseWheel, wheelAction;
    juce::Viewport viewport;
    PropertyGroupComponent group { "General Settings" };
    AppSettings& settings;
    const bool showCaptureSettings;
    ZernoLookAndFeel& zernoLookAndFeel;
    juce::Component::SafePointer<juce::Component> owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingsComponent)
};
