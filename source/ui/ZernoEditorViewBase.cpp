/*
 * Common base of the editor views. It holds the "ui" tree, global state, processor and ARA flag.
 * It keeps the edited track's name, stores it in the tree and follows renames, fills the
 * background, and owns at most one About dialog at a time.
 */
#include "ui/ZernoEditorViewBase.h"

#include "ui/AboutWindow.h"


ZernoEditorViewBase::ZernoEditorViewBase (juce::ValueTree tree, GlobalState& state, ZernoPluginProcessor& owner, bool isAra)
    : uiState (std::move (tree)), globalState (state), processor (owner), araView (isAra)
{
}

ZernoEditorViewBase::~ZernoEditorViewBase()
{
    // The About window is modal and deletes itself when dismissed; it must not outlive the view.
    delete aboutWindow.getComponent();
}

void ZernoEditorViewBase::storeUiState()
{
    // An empty name is not stored, so a name stored earlier stays in the tree.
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

void ZernoEditorViewBase::showAboutWindow()
{
    // A second request brings the open dialog to the front instead of making another.
    if (auto* open = aboutWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto content = std::make_unique<AboutWindow>();
    // The SafePointer lets a dialog closed after this view is gone skip the reset.
    content->onClose = [safeThis = juce::Component::SafePointer<ZernoEditorViewBase> (this)]
    {
        if (safeThis != nullptr)
            safeThis->aboutWindow = nullptr;
    };
    content->setSize (450, 360);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "About";
    options.dialogBackgroundColour = juce::Colour (0xff0e345a);
    options.content.setOwned (content.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    aboutWindow = options.launchAsync();
}
