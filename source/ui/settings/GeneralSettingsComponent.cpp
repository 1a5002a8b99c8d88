/*
 * Builds the General settings page as property rows that edit local juce::Value copies, written to
 * the settings only by applySettings. The colour and capture-folder rows and values exist only
 * when showCapture is set. Applying a new capture folder checks the path, creates the folder if
 * needed, stores it, and asks asynchronously whether to move the existing captures. The move
 * itself runs in static helpers that need no live page, so it can finish after the page, or even
 * the editor, has gone.
 */
#include "ui/settings/GeneralSettingsComponent.h"

#include "platform/MakeOptionsYesNo.h"
#include "plugin/logging/Logging.h"
#include "plugin/settings/AppSettings.h"
#include "ui/colourpicker/ColorPicker.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/properties/ColourPropertyComponent.h"
#include "ui/properties/FilePathPropertyComponent.h"
#include "ui/properties/ViewCaptureFolderComponent.h"
#include "ui/properties/ZernoLabelPropertyComponent.h"

#include <memory>

namespace
{
// Cap on the file names listed in the not-moved warning; any others are counted in one trailing
// line.
constexpr int maxListedFiles = 20;

juce::PropertyComponent* withTooltip (juce::PropertyComponent* row, const juce::String& tooltip)
{
    row->setTooltip (tooltip);
    return row;
}
} // namespace

GeneralSettingsComponent::GeneralSettingsComponent (AppSettings& appSettings, bool showCapture,
                                                    ZernoLookAndFeel& colours, juce::Component* settingsOwner)
    : settings (appSettings), showCaptureSettings (showCapture), zernoLookAndFeel (colours), owner (settingsOwner)
{
    // These values are loaded only when their rows exist; otherwise they stay void and
    // applySettings does not write them.
    if (showCaptureSettings)
    {
        midiNoteColour = settings.getMidiNoteColour();
        waveformColour = settings.getWaveformColour();
        captureFolder = settings.getCaptureFolder().getFullPathName();
    }

    wheelAction = settings.getMouseWheelAction();
    reverseWheel = settings.isMouseWheelReversed();

    const juce::Font titleFont (16.0f, juce::Font::bold);
    const auto title = [this, &titleFont] (const juce::String& text)
    { return new ZernoLabelPropertyComponent (zernoLookAndFeel, text, titleFont, juce::Justification::centredLeft); };

    PropertyListBuilder rows;

    if (showCaptureSettings)
    {
        const juce::Colour white (0xffffffff);
        rows.add (title ("Colors"));
        rows.add (new ColourPropertyComponent ("Waveform Color", waveformColour, white, std::make_unique<ColorPicker>()));
        rows.add (new ColourPropertyComponent ("Midi Note Color", midiNoteColour, white, std::make_unique<ColorPicker>()));
        rows.add (title ("Captured Audio"));
        rows.add (withTooltip (new FilePathPropertyComponent (captureFolder, "Capture Audio Path"),
                               "[non-Ara mode] This is the directory used to save captured audio."));
        rows.add (withTooltip (new ViewCaptureFolderComponent (settings),
                               "View the the Captured audio folder.\n\nAudio captured by Zerno are saved to this folder."));
    }

    rows.add (title ("Mouse"));
    rows.add (withTooltip (new juce::ChoicePropertyComponent (wheelAction, "Mouse Wheel Action", { "Zoom", "Scroll" }, { 0, 1 }),
                           "This determines what happens when the mouse wheel is moved."));
    rows.add (withTooltip (new juce::BooleanPropertyComponent (reverseWheel, "Reverse mouse wheel", {}),
                           "Select this option to reverse the direction when scrolling with the mouse wheel."));

    group.setProperties (rows);
    group.setSize (600, 590);
    // The viewport shows the member group without owning it (false), because the group is
    // destroyed with the page.
    viewport.setViewedComponent (&group, false);
    addAndMakeVisible (viewport);
    viewport.setSize (600, 700);
}

GeneralSettingsComponent::~GeneralSettingsComponent() = default;

void GeneralSettingsComponent::resized()
{
    viewport.setBounds (getLocalBounds());
    // The rows are laid out 10 pixels narrower than the page, leaving a free column at the right.
    group.layoutProperties ({ 0, 0, getWidth() - 10, getHeight() });
}

void GeneralSettingsComponent::applySettings()
{
    if (showCaptureSettings)
    {
        settings.setValue (AppSettings::midiNoteColourKey, midiNoteColour.toString());
        settings.setValue (AppSettings::waveformColourKey, waveformColour.toString());
        // The folder is handled apart from the plain values because it can refuse the path, prompt
        // the user and move files.
        applyCaptureFolder();
    }

    // The choice row holds 0 for Zoom and 1 for Scroll, and that int is what gets stored.
    settings.setValue (AppSettings::mouseWheelActionKey, static_cast<int> (wheelAction.getValue()));
    settings.setValue (AppSettings::reverseMouseWheelKey, static_cast<bool> (reverseWheel.getValue()));
}

void GeneralSettingsComponent::applyCaptureFolder()
{
    const auto path = captureFolder.toString();

    // The settings reader ignores a relative path, so storing one would lose the folder.
    if (path.isNotEmpty() && ! juce::File::isAbsolutePath (path))
    {
        logLine ("ERROR Capture folder not changed: \"" + path + "\" is not a full path");
        showWarning (folderNotChangedTitle, "The capture folder must be a full path.", owner.getComponent());
        return;
    }

    // An empty path stands for no folder: a default File is stored for it, and nothing is created
    // or moved.
    const auto newFolder = path.isEmpty() ? juce::File() : juce::File (path);
    const auto oldFolder = settings.getCaptureFolder();

    // Comparing full paths makes applying the same folder again do nothing: no prompt and no
    // write.
    if (newFolder.getFullPathName() == oldFolder.getFullPathName())
        return;

    // Files are offered for moving only when the new folder exists or could be made. The folder is
    // stored either way, before the asynchronous question is answered.
    if (newFolder.exists() || (path.isNotEmpty() && newFolder.createDirectory().wasOk()))
        promptAndMoveCaptureFiles (oldFolder, newFolder);

    settings.setCaptureFolder (newFolder);
}

void GeneralSettingsComponent::promptAndMoveCaptureFiles (const juce::File& oldFolder, const juce::File& newFolder)
{
    auto options = makeOptionsYesNo (juce::MessageBoxIconType::QuestionIcon, movedQuestionTitle,
                                     "Do you want to move all files from the current capture folder to the new one?",
                                     this);

    // The page is gone when the answer comes, and the editor may be too: the handler
    // keeps its own copies of the folders. The editor's settings object may have gone
    // with the editor, so without it the handler opens the settings file itself.
    juce::AlertWindow::showAsync (options, [safeOwner = owner, &appSettings = settings, oldFolder, newFolder] (int result)
    {
        // Only result 1 moves files; any other answer leaves them where they are.
        if (result != 1)
            return;

        std::unique_ptr<AppSettings> ownSettings;

        // The own settings object lives only for this handler call.
        if (safeOwner == nullptr)
            ownSettings = std::make_unique<AppSettings>();

        const auto notMoved = moveCaptureFiles (ownSettings != nullptr ? *ownSettings : appSettings, oldFolder, newFolder);

        if (! notMoved.isEmpty())
            showFilesNotMoved (notMoved, oldFolder, safeOwner.getComponent());
    });
}

juce::StringArray GeneralSettingsComponent::moveCaptureFiles (AppSettings& appSettings, const juce::File& oldFolder,
                                                              const juce::File& newFolder)
{
    // Returns empty at once when the folders match or the old one is unset or missing; e.g. a
    // first folder chosen when none was set before.
    if (oldFolder.getFullPathName() == newFolder.getFullPathName() || oldFolder.getFullPathName().isEmpty()
        || ! oldFolder.exists())
        return {};

    // The result of createDirectory is not checked here; the isDirectory test below decides.
    if (newFolder.getFullPathName().isEmpty() || ! newFolder.exists())
        newFolder.createDirectory();

    // This is reached with an empty path or a path that is not a directory. Storing the old folder
    // again undoes the switch that applyCaptureFolder made before the question was answered.
    if (newFolder.getFullPathName().isEmpty() || ! newFolder.isDirectory())
    {
        logLine ("ERROR Capture folder " + newFolder.getFullPathName() + " cannot be used; keeping "
                 + oldFolder.getFullPathName());
        appSettings.setCaptureFolder (oldFolder);
        return {};
    }

    juce::StringArray notMoved;

    // Listed first: the folder changes while the files move.
    for (const auto& file : oldFolder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        // Only files directly inside the old folder are taken, with no subfolders, and each keeps
        // its name in the new folder.
        const auto target = newFolder.getChildFile (file.getFileName());

        // An existing target is never overwritten; the file stays where it is and is reported.
        if (target.exists())
        {
            logLine ("ERROR Captured file " + file.getFullPathName() + " not moved: " + target.getFullPathName()
                     + " already exists");
            notMoved.add (file.getFileName());
        }
        else if (! file.moveFileTo (target))
        {
            logLine ("ERROR Captured file " + file.getFullPathName() + " could not be moved to "
                     + newFolder.getFullPathName());
            notMoved.add (file.getFileName());
        }
    }

    // Natural sort orders the names for the warning, e.g. take2 before take10.
    notMoved.sortNatural();
    return notMoved;
}

void GeneralSettingsComponent::showFilesNotMoved (const juce::StringArray& fileNames, const juce::File& oldFolder,
                                                  juce::Component* associatedComponent)
{
    // The copy keeps the first 20 names; e.g. 25 names list 20 and end with "and 5 more", while
    // shorter lists stay whole.
    auto listed = fileNames;
    listed.removeRange (maxListedFiles, listed.size());
    auto message = "These files stay in " + oldFolder.getFullPathName()
                 + " because a file of the same name is already in the new folder or they could not be moved:\n"
                 + listed.joinIntoString ("\n");

    if (fileNames.size() > maxListedFiles)
        message << "\nand " << (fileNames.size() - maxListedFiles) << " more";

    showWarning (notMovedTitle, message, associatedComponent);
}

void GeneralSettingsComponent::showWarning (const juce::String& title, const juce::String& message,
                                            juce::Component* associatedComponent)
{
    // An empty callback, because the warning needs no answer.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (associatedComponent),
                                  std::function<void (int)> {});
}
