#include "ui/ZernoEditorViewBase.h"


ZernoEditorViewBase::ZernoEditorViewBase (juce::ValueTree tree, GlobalState& state, ZernoPluginProcessor& owner, bool isAra)
    : uiState (std::move (tree)), globalState (state), processor (owner), araView (isAra)
{
}

ZernoEditorViewBase::~ZernoEditorViewBase() = default;

void ZernoEditorViewBase::storeUiState()
{
    if (editingTrack.isEmpty())
        return;

    uiState.setProperty (editingTrackKey, editingTrack, nullptr);
}

void ZernoEditorViewBase::renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName)
{
    if (editingTrack == oldTrackName)
        editingTrack = newTrackName;
}

void ZernoEditorViewBase::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
