// The editor view's command table: every named action of the editor window.

#include "noteeditor/notelayer/NoteLayer.h"
#include "plugin/processor/PlayHeadState.h"
#include "ui/commands/CommandIDs.h"
#include "ui/editor/ZernoEditorViewBase.h"
#include "ui/settings/ZernoSettingsDialog.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"

namespace
{
// Addresses of the product's pages; constants, so nothing from outside reaches the browser.
const juce::URL documentationPage ("https://www.corvanerer.com/zerno/docs/introduction");
const juce::URL productPage ("https://www.corvanerer.com/zerno");

// getAllCommands registers exactly this list, so a command missing here is never asked about in
// getCommandInfo or perform, even when it has a case there.
constexpr juce::CommandID allCommands[] = {
    CommandIDs::analyzeCommand, CommandIDs::showAboutCommand, CommandIDs::showSettingsCommand,
    CommandIDs::showDocumentationCommand, CommandIDs::gotoWebsiteCommand, CommandIDs::toggleLoopCommand,
    CommandIDs::followDawSelectionCommand, CommandIDs::scrollLeftCommand, CommandIDs::scrollRightCommand,
    CommandIDs::zoomInCommand, CommandIDs::zoomOutCommand, CommandIDs::addNoteCommand,
    CommandIDs::toggleVelocityEditingCommand, CommandIDs::removeOverlapPerRowCommand, CommandIDs::quantizeNotesCommand,
    CommandIDs::quantizeNoteStartsCommand, CommandIDs::quantizeNoteDurationsCommand, CommandIDs::joinNotesCommand,
    CommandIDs::splitNoteCommand, CommandIDs::removeOverlapMonophonicCommand,
    juce::StandardApplicationCommandIDs::undo, juce::StandardApplicationCommandIDs::redo,
    juce::StandardApplicationCommandIDs::cut, juce::StandardApplicationCommandIDs::copy,
    juce::StandardApplicationCommandIDs::paste, juce::StandardApplicationCommandIDs::del,
    juce::StandardApplicationCommandIDs::selectAll
};
} // namespace

juce::ApplicationCommandTarget* ZernoEditorViewBase::getNextCommandTarget()
{
    // Commands this view does not handle are passed up to the nearest parent component that is a
    // command target.
    return findFirstTargetParentComponent();
}

void ZernoEditorViewBase::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (allCommands, (int) std::size (allCommands));
}

NoteLayer* ZernoEditorViewBase::getActiveNoteLayer() const
{
    auto* editor = getNoteEditor();
    // Outside note edit mode there is no active layer, so every command that needs a layer becomes
    // inactive or does nothing.
    return editor != nullptr && editor->isNoteEditMode() ? editor->getActiveLayer() : nullptr;
}

int ZernoEditorViewBase::getSelectedCount() const
{
    auto* layer = getActiveNoteLayer();
    return layer != nullptr ? layer->getNumSelected() : 0;
}

bool ZernoEditorViewBase::hasSelection() const
{
    auto* layer = getActiveNoteLayer();
    // A drag in progress counts as no selection, so cut, copy, delete, quantize and overlap
    // removal stay disabled until the drag ends.
    return layer != nullptr && layer->getNumSelected() > 0 && ! layer->isDragging();
}

void ZernoEditorViewBase::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // track needs a real name, not the selector's placeholder, while anyTrack accepts the
    // placeholder too; with the placeholder edited, Analyze and the view commands are active but
    // undo, clipboard and Select All are not.
    const bool track = editingTrack.isNotEmpty() && editingTrack != TrackSelectorToolbarItem::noTrackText;
    const bool anyTrack = editingTrack.isNotEmpty();
    const bool selection = hasSelection();
    const auto* editor = getNoteEditor();

    const auto set = [&info] (const char* name, const char* description, const char* category, bool enabled)
    {
        // Every command is given no flags; only its active state differs.
        info.setInfo (name, description, category, 0);
        info.setActive (enabled);
    };

    using namespace CommandIDs;
    namespace Std = juce::StandardApplicationCommandIDs;
    // commandModifier is the platform's command key: Cmd on macOS, Ctrl elsewhere.
    constexpr auto ctrl = juce::ModifierKeys::commandModifier;
    constexpr auto shift = juce::ModifierKeys::shiftModifier;

    switch (id)
    {
        case analyzeCommand:      set ("Analyze", "Re-analyze audio to determine midi notes", "Analyzers", anyTrack); break;
        case showAboutCommand:    set ("About Zerno", "", "General", true); break;
        case showSettingsCommand:
            set ("Settings...", "Show the settings dialog", "General", true);
            info.addDefaultKeypress ('s', shift | ctrl);
            break;
        case showDocumentationCommand: set ("Documentation", "", "General", true); break;
        case gotoWebsiteCommand:  set ("Goto website", "", "General", true); break;
        case toggleLoopCommand:
            set ("Toggle Loop", "Toggle looping audio over the selected time", "Looping", true);
            // A modifier of 0 makes the bare key the shortcut, as with l, j and the arrow keys.
            info.addDefaultKeypress ('l', 0);
            break;
        case followDawSelectionCommand:
            set ("Selection", "Make the current editing track follow selection in DAW", "General", true);
            info.setTicked (followHostSelection);
            break;
        case scrollLeftCommand:
            set ("Scroll left", "Scroll song to the left", "View", anyTrack);
            info.addDefaultKeypress (juce::KeyPress::leftKey, 0);
            break;
        case scrollRightCommand:
            set ("Scroll right", "scroll song to the right", "View", anyTrack);
            info.addDefaultKeypress (juce::KeyPress::rightKey, 0);
            break;
        case zoomInCommand:
            set ("Zoom in", "Zoom in on the song", "View", anyTrack);
            info.addDefaultKeypress (juce::KeyPress::upKey, 0);
            break;
        case zoomOutCommand:
            set ("Zoom out", "Zoom out on the song", "View", anyTrack);
            info.addDefaultKeypress (juce::KeyPress::downKey, 0);
            break;
        case addNoteCommand:
            set ("Add Note", "Insert a note at the cursor", "Editing", editor != nullptr && editor->isNoteEditMode());
            break;
        case toggleVelocityEditingCommand:
            set ("Toggle Note Velocity Editing", "Toggle editing note velocities", "Editing", true);
            info.setTicked (editor != nullptr && editor->isVelocityEditMode());
            break;
        case removeOverlapPerRowCommand:
            set ("Remove Note Overlap (row)", "Remove all overlap between notes on each row (polyphonic)", "Editing", selection);
            break;
        case quantizeNotesCommand:
            set ("Quantize Notes", "Quantize selected notes using quantization settings", "Editing", selection);
            info.addDefaultKeypress ('q', juce::ModifierKeys::altModifier);
            break;
        case quantizeNoteStartsCommand:
            set ("Quantize Note Starts", "Quantize selected notes starting time", "Editing", selection);
            break;
        case quantizeNoteDurationsCommand:
            set ("Quantize Note Durations", "Quantize the duration of selected notes", "Editing", selection);
            break;
        case joinNotesCommand:
            // Join needs at least two selected notes and split exactly one; getSelectedCount,
            // unlike hasSelection, still counts notes while they are dragged.
            set ("Join Notes", "Join multiple midi notes into one note", "Editing", getSelectedCount() >= 2);
            info.addDefaultKeypress ('j', 0);
            break;
        case splitNoteCommand:
            set ("Split Note", "Split selected note at mouse cursor", "Editing", getSelectedCount() == 1);
            break;
        case removeOverlapMonophonicCommand:
            set ("Remove Note Overlap (make monophonic)", "Remove all overlap between notes (make monophonic)", "Editing", selection);
            break;
        case Std::undo:
            // The menu text carries the undo manager's current description, so it changes with
            // each transaction.
            info.setInfo ("Undo " + undoManager.getUndoDescription(), "Undo", "Editing", 0);
            info.setActive (track && undoManager.canUndo());
            info.addDefaultKeypress ('z', ctrl);
            break;
        case Std::redo:
            info.setInfo ("Redo " + undoManager.getRedoDescription(), "Redo", "Editing", 0);
            info.setActive (track && undoManager.canRedo());
            info.addDefaultKeypress ('z', shift | ctrl);
            break;
        case Std::cut:
            set ("Cut", "", "Editing", track && selection);
            info.addDefaultKeypress ('x', ctrl);
            break;
        case Std::copy:
            set ("Copy", "", "Editing", track && selection);
            info.addDefaultKeypress ('c', ctrl);
            break;
        case Std::paste:
            // Pasting goes through the note editor once it is the first target.
            set ("Paste", "", "Editing", false);
            info.addDefaultKeypress ('v', ctrl);
            break;
        case Std::del:            set ("Delete", "", "Editing", track && selection); break;
        case Std::selectAll:
            set ("Select All", "", "Editing", track);
            info.addDefaultKeypress ('a', ctrl);
            break;
        default: break;
    }
}

bool ZernoEditorViewBase::perform (const InvocationInfo& invocation)
{
    using namespace CommandIDs;
    namespace Std = juce::StandardApplicationCommandIDs;
    auto* editor = getNoteEditor();
    auto* layer = getActiveNoteLayer();
    const auto visible = viewModel.getVisibleTimeRange();

    switch (invocation.commandID)
    {
        case analyzeCommand:            analyzeSelectedTrack(); break;
        case showAboutCommand:          showAboutWindow(); break;
        case showSettingsCommand:
            // The settings dialog opens only when no modal component is showing, so it never
            // stacks on top of another modal window.
            if (juce::Component::getCurrentlyModalComponent() == nullptr)
                ZernoSettingsDialog (settings).showSettings (this, ! araView, lookAndFeel);
            break;
        case showDocumentationCommand:  documentationPage.launchInDefaultBrowser(); break;
        case gotoWebsiteCommand:        productPage.launchInDefaultBrowser(); break;
        case toggleLoopCommand:         requestLooping (! playHeadState.isLooping()); break;
        case followDawSelectionCommand: setFollowDawSelection (! followHostSelection, true); break;
        // Each step moves the view by 3% of the visible span: a view of 10 to 30 seconds, 20 long,
        // starts at 9.4 after scrolling left and at 10.6 after scrolling right.
        case scrollLeftCommand:         viewModel.scrollTo (visible.getStart() - 0.03 * visible.getLength()); break;
        case scrollRightCommand:        viewModel.scrollTo (visible.getStart() + 0.03 * visible.getLength()); break;
        case zoomInCommand:             viewModel.zoomIn(); break;
        case zoomOutCommand:            viewModel.zoomOut(); break;
        case addNoteCommand:
            if (layer != nullptr)
                layer->addNoteAt (layer->getMouseDownPosition(), ! juce::ModifierKeys::currentModifiers.isShiftDown());
            break;
        case toggleVelocityEditingCommand:
            if (editor != nullptr)
            {
                // The mode switches even outside note edit mode; only the repaint needs an active
                // layer.
                editor->setVelocityEditMode (! editor->isVelocityEditMode());
                if (layer != nullptr)
                    editor->repaint();
            }
            break;
        case removeOverlapPerRowCommand:     if (layer != nullptr) layer->removeOverlapPerRow(); break;
        case quantizeNotesCommand:           if (layer != nullptr) layer->quantizeNotes (true, true); break;
        case quantizeNoteStartsCommand:      if (layer != nullptr) layer->quantizeNotes (true, false); break;
        case quantizeNoteDurationsCommand:   if (layer != nullptr) layer->quantizeNotes (false, true); break;
        case joinNotesCommand:               if (layer != nullptr) layer->joinNotes(); break;
        case splitNoteCommand:               if (layer != nullptr) layer->splitNote(); break;
        case removeOverlapMonophonicCommand: if (layer != nullptr) layer->removeOverlapMonophonic(); break;
        // Undo and redo act on this view's history; whether a track is edited is checked only in
        // getCommandInfo.
        case Std::undo:                      undoManager.undo(); break;
        case Std::redo:                      undoManager.redo(); break;
        case Std::selectAll:                 if (layer != nullptr) layer->selectAll(); break;
        case Std::cut:
        case Std::copy:
        case Std::paste:
        case Std::del:
            break;
        default:
            // false tells the command manager that this target did not perform the command.
            return false;
    }

    return true;
}
