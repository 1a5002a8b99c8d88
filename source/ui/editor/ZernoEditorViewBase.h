#pragma once

#include "analysis/pitchmodel/PitchModel.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "platform/ScopedMessageBox.h"
#include "plugin/processor/PlayHeadState.h"
#include "plugin/settings/AppSettings.h"
#include "ui/toolbar/SnapGridSelector.h"
#include "ui/toolbar/TrackSelectorToolbarItem.h"
#include "ui/toolbar/ZernoToolbarComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class GlobalState;
class SongDataModel;
class ZernoLookAndFeel;
class WorkspaceComponentBase;
class ZernoPluginProcessor;

/** The component that fills an editor window: the base of the editor views of both
    modes. It owns what both share: the window's view model, undo history, command
    manager with the command table, and toolbar; it knows the track the window edits,
    turns the toolbar's requests into model changes and keeps the window's UI state
    in the "ui" tree of the plug-in state. Message thread only.
*/
class ZernoEditorViewBase : public juce::Component,
                            public juce::ApplicationCommandTarget,
                            public PlayHeadState::Listener,
                            public NoteEditor::Listener,
                            public juce::ChangeListener,
                            public AppSettings::Listener,
                            public PitchModel::Listener
{
public:
    /** The tree is the processor's "ui" tree (shared, so writes are part of the state);
        the global state and the processor outlive the view. The derived view then builds
        its workspace and calls finishConstruction(). */
    ZernoEditorViewBase (juce::ValueTree uiState, GlobalState& globalState, ZernoPluginProcessor& processor,
                         bool isAraView, bool showLoopButton);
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

    /** Applies the stored note and waveform colours (the non-ARA view). */
    virtual void applyColourSettings() {}

    /** Starts or stops a capture (the non-ARA view). */
    virtual void setCapturing (bool /*shouldCapture*/) {}

    /** The workspace's note editor; null while the view has none. */
    virtual NoteEditor* getNoteEditor() const = 0;

    /** Makes the edited track follow the host's selection (the ARA view). */
    virtual void setFollowDawSelection (bool /*shouldFollow*/, bool /*applyNow*/) {}

    /** The toolbar's algorithm choice for the edited track: switches and re-analyses,
        asking first when the track's notes were edited. */
    void changeAlgo (const juce::String& algorithmName);

    /** The "Analyze" command: re-analyses the edited track, asking first when its notes
        were edited. */
    void analyzeSelectedTrack();

    /** The snap selector's choice: the song model's grid and the "SnapSettings" value. */
    void setSnapChoice (const SnapGridSelector::Choice& choice);

    /** Opens the About window, or brings the open one to the front. */
    void showAboutWindow();

    /** The open About window, null when none. */
    juce::DialogWindow* getAboutWindow() const noexcept { return aboutWindow.getComponent(); }

    /** The name of the edited track (a pitch group name); empty when none. */
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }
    bool isAraView() const noexcept { return araView; }

    ZernoPluginProcessor& getProcessor() const noexcept { return processor; }
    ViewModel& getViewModel() noexcept { return viewModel; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    ZernoToolbarComponent& getToolbar() noexcept { return toolbar; }
    bool isFollowingHostSelection() const noexcept { return followHostSelection; }

    /** The shown confirmation question, for tests; null when none. */
    juce::Component* getConfirmationWindow() const { return confirmationBox.getWindow(); }

    static constexpr auto editingTrackKey = "editingTrack";
    static constexpr auto isLoopKey = "isLoop";
    static constexpr auto loopRangeKey = "loopRange";
    static constexpr auto visibleTimeKey = "visTime";
    static constexpr auto visibleNoteKey = "visNote";

    /** A stored "start|end" text as a range: a missing end counts as 0, and the end is
        never before the start. */
    static juce::Range<double> parseRangeText (const juce::String& text);

    void paint (juce::Graphics& g) override;

    // The command table.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // PlayHeadState::Listener
    void loopStateChanged (bool looping) override;

    // PitchModel::Listener: what changes the saved project.
    void layerVisibilityChanged (const juce::String&, std::int32_t, bool) override;
    void notesEditedChanged (const juce::String&, bool) override;
    void layerNotesFiltered (const juce::String&, const juce::String&) override;
    void playAudioChanged (const juce::String&, bool) override;
    void playMidiChanged (const juce::String&, bool) override;
    void midiVolChanged (const juce::String&, float) override;
    void midiPanChanged (const juce::String&, float) override;
    void audioPlayVolChanged (const juce::String&, float) override;
    void audioPlayPanChanged (const juce::String&, float) override;
    void groupSettingChanged (const juce::String&, std::int32_t, std::int32_t, float, const juce::String&) override;

    // The derived views implement these.
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void settingsChanged() override {}

protected:
    /** The derived view's last construction steps, after its workspace is built:
        binds the toolbar, copies the wheel action, registers the commands and keys
        and starts listening to the play-head state. */
    void finishConstruction();

    /** The workspace's eight children (ruler and its header, waveform strip, note editor
        and its header, overlay, both scroll bars) take input only while the note editor
        has layers. */
    static void enableWorkspace (WorkspaceComponentBase& workspace, bool hasLayers);

    /** Enables the toolbar for whether the note editor shows a layer. */
    void updateToolbarForLayers();

    /** The window's layout: the toolbar along the top, the workspace below it. */
    void layOutBelowToolbar (juce::Component& workspace);

    static constexpr int toolbarHeight = 50;

    /** Loop switches reach the host only through its playback controller; without one
        nothing may pretend a loop exists. */
    void requestLooping (bool shouldLoop);

    void markStateDirty();

    /** Whether the track's audio can be read for a new analysis; when it cannot, the
        user has been told, and the track's model and notes must stay as they are. */
    virtual bool canAnalyseTrack (const juce::String& /*trackName*/) { return true; }

    /** The stored "SnapSettings" choice, selected in the toolbar's snap selector (which
        reports it back, so it reaches the song model and the settings again). */
    void restoreSnapChoice();

    /** The "visTime" and "visNote" ranges of the "ui" tree, with defaults for ranges too
        short to be a view. */
    void restoreVisibleRanges();

    juce::ValueTree uiState;
    GlobalState& globalState;
    AppSettings& settings;
    PlayHeadState& playHeadState;
    ViewModel viewModel;
    SongDataModel* songModel = nullptr;
    PitchModel& pitchModel;
    juce::MidiKeyboardState& keyboardState;
    ZernoPluginProcessor& processor;
    ZernoLookAndFeel& lookAndFeel;
    const bool araView;
    juce::String editingTrack;
    bool followHostSelection = true;
    juce::ApplicationCommandManager commandManager;
    juce::UndoManager undoManager;
    ZernoToolbarComponent toolbar;
    SnapGridSelector::Choice snapChoice;

private:
    void setupToolbar();
    void confirmReanalysis (std::function<void()> apply, std::function<void()> refused);
    void splitSelectedNote();
    NoteLayer* getActiveNoteLayer() const;
    bool hasSelection() const;
    int getSelectedCount() const;

    juce::Component::SafePointer<juce::DialogWindow> aboutWindow;
    ScopedMessageBox confirmationBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoEditorViewBase)
};
