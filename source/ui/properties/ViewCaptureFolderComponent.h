#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AppSettings;

/** The row "Cache folder" with the button "View...", which shows the stored capture
    folder in the system's file browser. Message thread only. */
class ViewCaptureFolderComponent : public juce::ButtonPropertyComponent
{
public:
    explicit ViewCaptureFolderComponent (AppSettings& settings);
    ~ViewCaptureFolderComponent() override;

    void buttonClicked() override;
    juce::String getButtonText() const override { return "View..."; }

    /** Opens the folder with xdg-open, the path passed as one argument and no shell
        between, so nothing in the folder's name is run. Returns false when the opener
        could not be started. */
    static bool revealFolder (const juce::File& folder, juce::ChildProcess& process);

private:
    AppSettings& settings;
    juce::ChildProcess opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewCaptureFolderComponent)
};
