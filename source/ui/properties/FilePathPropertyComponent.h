#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A folder-path row: the path as editable text, a "..." button that opens a folder
    chooser, and folders or files dropped on it (a file gives its folder). A path
    beginning with "~" is expanded to the user's home folder. Edits write the shared
    value only. Message thread only.
*/
class FilePathPropertyComponent : public juce::PropertyComponent,
                                  public juce::FileDragAndDropTarget,
                                  private juce::Value::Listener
{
public:
    FilePathPropertyComponent (const juce::Value& value, const juce::String& propertyName);
    ~FilePathPropertyComponent() override;

    /** Opens the folder chooser; a chosen existing folder becomes the text. */
    void browse();

    /** Takes the folder (a file's parent folder) as the text. */
    void setFile (const juce::File& file);

    juce::TextPropertyComponent& getTextProperty() noexcept { return text; }
    juce::TextButton& getBrowseButton() noexcept { return browseButton; }
    bool isDragHovering() const noexcept { return dragHover; }

    void resized() override;
    void refresh() override {}
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int, int) override;

private:
    void valueChanged (juce::Value&) override;
    void expandHomeFolder();

    juce::Value value;
    juce::TextPropertyComponent text;
    juce::TextButton browseButton { "..." };
    bool dragHover = false;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePathPropertyComponent)
};
