#pragma once

#include "ui/ZernoEditorViewBase.h"

/** The editor view of both modes until the workspaces are built: the toolbar over an
    empty area, keeping the edited track (restored from the "ui" tree) so that the
    document can tell which tracks its open editors show. Message thread only.
*/
class BlankEditorView final : public ZernoEditorViewBase
{
public:
    BlankEditorView (juce::ValueTree uiState, GlobalState& globalState, ZernoPluginProcessor& processor, bool isAraView);

    void restoreUiState() override;
    void selectEditingTrack (const juce::String& trackName) override;
    NoteEditor* getNoteEditor() const override { return nullptr; }
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlankEditorView)
};
