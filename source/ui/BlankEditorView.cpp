/*
 * A placeholder view that only tracks the edited track's name, restoring it from the "ui" tree,
 * and lays the toolbar along the top 50 pixels.
 */
#include "ui/BlankEditorView.h"

BlankEditorView::BlankEditorView (juce::ValueTree tree, GlobalState& state, ZernoPluginProcessor& owner, bool isAra)
    : ZernoEditorViewBase (std::move (tree), state, owner, isAra, isAra)
{
    finishConstruction();
}

void BlankEditorView::restoreUiState()
{
    // A missing property gives an empty name.
    editingTrack = uiState.getProperty (editingTrackKey).toString();
}

void BlankEditorView::selectEditingTrack (const juce::String& trackName)
{
    editingTrack = trackName;
}

void BlankEditorView::resized()
{
    toolbar.setBounds (getLocalBounds().removeFromTop (50));
}
