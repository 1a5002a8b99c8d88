#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlobalState;
class ZernoPluginProcessor;

/** The component that fills an editor window: the base of the editor views of both
    modes. It knows the track the window edits and keeps the window's UI state in the
    "ui" tree of the plug-in state. Message thread only.
*/
class ZernoEditorViewBase : public juce::Component
{
public:
    /** The tree is the processor's "ui" tree (shared, so writes are part of the state);
        the global state and the processor outlive the view. */
    ZernoEditorViewBase (juce::ValueTree uiState, GlobalState& globalState, ZernoPluginProcessor& processor, bool isAraView);
    ~ZernoEditorViewBase() override;

    /** Writes the view's UI state into the "ui" tree; nothing while no track is edited. */
    virtual void storeUiState();

    /** Reads the view's UI state back from the "ui" tree. Called once, by the editor's
        constructor, before the view is shown. */
    virtual void restoreUiState() = 0;

    /** Makes the named track the edited one (empty: none). */
    virtual void selectEditingTrack (const juce::String& trackName) = 0;

    /** Follows a rename of a track: when the view edits the old name, it edits the new
        one. The pitch group is already renamed when this is called. */
    virtual void renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName);

    /** The name of the edited track (a pitch group name); empty when none. */
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }

    bool isAraView() const noexcept { return araView; }

    /** The "ui" tree key of the edited track's name. */
    static constexpr auto editingTrackKey = "editingTrack";

    void paint (juce::Graphics& g) override;

    /** Opens the About window, or brings the open one to the front. */
    void showAboutWindow();

    /** The open About window, null when none. */
    juce::DialogWindow* getAboutWindow() const noexcept { return aboutWindow.getComponent(); }

protected:
    juce::ValueTree uiState;
    GlobalState& globalState;
    ZernoPluginProcessor& processor;
    const bool araView;
    juce::String editingTrack;

private:
    juce::Component::SafePointer<juce::DialogWindow> aboutWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoEditorViewBase)
};
