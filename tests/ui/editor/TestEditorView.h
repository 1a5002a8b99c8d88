/*
 * A minimal concrete editor view for GUI tests. The base view is built from the processor's UI
 * tree, the global state and the processor, and the ara flag is passed for both of its mode
 * arguments. One note editor fills everything below a 50-pixel toolbar. The constructor makes the
 * view the note editor's listener before finishConstruction runs. answerQuestion drives an open
 * confirmation window by its button text and then waits for it to close.
 */
#pragma once

#include "noteeditor/editor/NoteEditor.h"
#include "plugin/globalstate/GlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include "support/MessageLoop.h"
#include "support/gui/ComponentSearch.h"

namespace testview
{
/** The least a derived view does: one note editor as its workspace. */
class TestView final : public ZernoEditorViewBase
{
public:
    TestView (ZernoPluginProcessor& pluginProcessor, GlobalState& state, bool ara)
        : ZernoEditorViewBase (pluginProcessor.getUiState(), state, pluginProcessor, ara, ara),
          noteEditor (playHeadState, pitchModel, viewModel, *state.getSongModel(), settings, commandManager, undoManager,
                      keyboardState, ara)
    {
        // The note editor is already a child and has the view as its listener when
        // finishConstruction runs. setSize comes last, so the first resized lays out a view that
        // is fully built.
        addAndMakeVisible (noteEditor);
        noteEditor.addListener (this);
        finishConstruction();
        setSize (1000, 600);
    }

    ~TestView() override { noteEditor.removeListener (this); }

    // Only the stored name is read into editingTrack. Unlike selectEditingTrack, this tells
    // neither the note editor nor the toolbar.
    void restoreUiState() override { editingTrack = uiState.getProperty (editingTrackKey).toString(); }

    void selectEditingTrack (const juce::String& name) override
    {
        editingTrack = name;
        noteEditor.setEditingTrack (name);
        updateToolbarForLayers();
    }

    // The member is mutable, so this const getter can hand out a non-const pointer.
    NoteEditor* getNoteEditor() const override { return &noteEditor; }

    /** Clicks the open question's button of that text, as the user would; true once the
        question has closed. */
    bool answerQuestion (const juce::String& buttonText)
    {
        // Every text button whose label matches is clicked. With no open window nothing is
        // clicked, and the result only tells whether the window is already gone.
        if (auto* question = getConfirmationWindow())
            for (auto* button : testsupport::findComponents<juce::TextButton> (*question))
                if (button->getButtonText() == buttonText)
                    button->triggerClick();

        // False if the window is still open when pumpMessagesUntil gives up.
        return support::pumpMessagesUntil ([this] { return getConfirmationWindow() == nullptr; });
    }

    void resized() override
    {
        // At the constructor's 1000×600, the toolbar gets 1000×50 at the top and the note editor
        // the 1000×550 below it.
        toolbar.setBounds (getLocalBounds().removeFromTop (50));
        noteEditor.setBounds (getLocalBounds().withTrimmedTop (50));
    }

    mutable NoteEditor noteEditor;
};
} // namespace testview
