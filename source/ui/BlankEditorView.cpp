#include "ui/BlankEditorView.h"

void BlankEditorView::restoreUiState()
{
    editingTrack = uiState.getProperty (editingTrackKey).toString();
}

void BlankEditorView::selectEditingTrack (const juce::String& trackName)
{
    editingTrack = trackName;
}
