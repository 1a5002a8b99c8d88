#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
        between, so nothing in the folder's name is run. The opener is not waited for
        and leaves no child process behind. Returns false, with a log line, when it
        could not be started. */
    static bool revealFolder (const juce::File& folder);

private:
    AppSettings& settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewCaptureFolderComponent)
};
