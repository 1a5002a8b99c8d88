#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppSettings;
class ZernoLookAndFeel;

/** Opens the modal "Settings" window around the settings. Made on the spot by the
    editor view and discarded after the call; the window owns everything it needs.
    Message thread only.
*/
class ZernoSettingsDialog
{
public:
    explicit ZernoSettingsDialog (AppSettings& appSettings) : settings (appSettings) {}

    /** Builds the window, centred on the parent, and starts it modal; returns at once.
        Ok writes the pages' values and saves the settings file; Cancel, Escape and the
        close button write nothing. The window cancels itself when the parent goes.
        Returns the window (owned by the modal manager). */
    juce::DialogWindow* showSettings (juce::Component* parent, bool showCaptureSettings, ZernoLookAndFeel& colours);

    static constexpr auto windowTitle = "Settings";

private:
    AppSettings& settings;

    JUCE_DECLARE_NON_COPYABLE (ZernoSettingsDialog)
};
