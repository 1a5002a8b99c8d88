/*
 * Edits a folder path held in a shared juce::Value through a text row, a browse button and file
 * drops on the row. Every route ends in writing that value, and the value listener then calls
 * expandHomeFolder, which rewrites a leading "~" or "${user.home}" into the home folder's full
 * path. The file chooser is kept in a member while its asynchronous dialog is open.
 */
#include "ui/properties/FilePathPropertyComponent.h"

#include "ui/lookandfeel/ZernoLookAndFeel.h"

FilePathPropertyComponent::FilePathPropertyComponent (const juce::Value& valueToEdit, const juce::String& propertyName)
    : juce::PropertyComponent (propertyName, 25),
      text (valueToEdit, propertyName, 1024, false, true)
{
    // The row keeps its own reference to the shared value so that it hears every change, whether
    // from the text field, the chooser or a drop.
    value.referTo (valueToEdit);
    value.addListener (this);

    // Drops belong to the row, which replaces the path; the framework's text field
    // would append the dropped path to the old one.
    text.setInterestedInFileDrag (false);
    addAndMakeVisible (text);

    browseButton.setName (ZernoLookAndFeel::textButtonName);
    browseButton.onClick = [this] { browse(); };
    addAndMakeVisible (browseButton);

    // A path already stored with "~" is expanded straight away, before any change arrives.
    expandHomeFolder();
}

FilePathPropertyComponent::~FilePathPropertyComponent()
{
    value.removeListener (this);
}

void FilePathPropertyComponent::resized()
{
    // The button is 20 px wide, or the whole row if that is narrower, and the text leaves a 5 px
    // gap before it.
    const auto buttonWidth = juce::jmin (getWidth(), 20);
    browseButton.setBounds (getWidth() - buttonWidth, 0, buttonWidth, getHeight());
    text.setBounds (0, 0, juce::jmax (0, getWidth() - buttonWidth - 5), getHeight());
}

void FilePathPropertyComponent::browse()
{
    const auto current = value.toString();
    // A relative or empty path opens the chooser at the default File() location.
    const auto initial = current.isNotEmpty() && juce::File::isAbsolutePath (current) ? juce::File (current) : juce::File();

    // The chooser must outlive this call because launchAsync returns at once; it is released in
    // the callback.
    chooser = std::make_unique<juce::FileChooser> ("Select directory", initial, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safeThis = juce::Component::SafePointer<FilePathPropertyComponent> (this)] (const juce::FileChooser& fc)
                          {
                              // The row may have been deleted while the dialog was open; the
                              // SafePointer is then null and the result is dropped.
                              if (safeThis == nullptr)
                                  return;

                              const auto result = fc.getResult();

                              // Cancelling gives an empty result, and only an existing folder is
                              // taken.
                              if (result.getFullPathName().isNotEmpty() && result.isDirectory())
                                  safeThis->setFile (result);

                              safeThis->chooser.reset();
                          });
}

void FilePathPropertyComponent::setFile (const juce::File& file)
{
    // A dropped file gives its parent folder, so "/a/b.txt" stores "/a".
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    // Writing the value notifies the listener, which expands any home-folder prefix.
    value = folder.getFullPathName();
}

void FilePathPropertyComponent::paintOverChildren (juce::Graphics& g)
{
    if (! dragHover)
        return;

    g.setColour (findColour (ZernoLookAndFeel::accentColourId).withAlpha (static_cast<juce::uint8> (0x80)));
    // The overlay covers the text row's content area, moved from the text row's coordinates into
    // this row's.
    g.fillRect (getLookAndFeel().getPropertyComponentContentPosition (text).translated (text.getX(), text.getY()));
}

void FilePathPropertyComponent::lookAndFeelChanged()
{
    expandHomeFolder();
}

void FilePathPropertyComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void FilePathPropertyComponent::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void FilePathPropertyComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Only the first of several dropped items is used.
    if (! files.isEmpty())
        setFile (juce::File (files[0]));

    dragHover = false;
    repaint();
}

void FilePathPropertyComponent::valueChanged (juce::Value&)
{
    expandHomeFolder();
}

void FilePathPropertyComponent::expandHomeFolder()
{
    const auto current = value.toString();
    // "${user.home}/x" becomes "~/x", and "~" or "~/…" then gets the home path in place of the
    // "~". "~x" and paths without the prefix are left alone.
    auto expanded = current.replace ("${user.home}", "~");

    if (expanded == "~" || expanded.startsWith ("~/"))
        expanded = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + expanded.substring (1);

    // The value is written only when it changed, so the valueChanged call this causes finds
    // nothing to do and the recursion stops.
    if (expanded != current)
        value = expanded;
}
