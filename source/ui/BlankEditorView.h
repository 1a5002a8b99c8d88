#pragma once

#include "ui/ZernoEditorViewBase.h"

/** The editor view of both modes until the workspaces are built: an empty window that
    keeps the edited track (restored from the "ui" tree) so that the document can tell
    which tracks its open editors show. Message thread only.
*/
class BlankEditorView final : public ZernoEditorViewBase
{
public:
    using ZernoEditorViewBase::ZernoEditorViewBase;

    void restoreUiState() override;
    void selectEditingTrack (const juce::String& trackName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlankEditorView)
};
