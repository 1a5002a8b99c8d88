/*
 * Implements the view shared by both editor modes. The constructor binds the view to the global
 * state's settings, pitch model and keyboard state and to the processor's play-head state. A
 * derived view must call finishConstruction after building its workspace, which binds the toolbar,
 * commands, keys and play-head listener. Toolbar callbacks lead into changeAlgo, setSnapChoice,
 * requestLooping and the derived view's track, follow and capture hooks. Algorithm changes and
 * re-analysis pass through a confirmation question when the track's notes were edited. Ranges are
 * kept as "start|end" text in the shared "ui" tree: storeUiState writes them and parseRangeText
 * reads them back.
 */
#include "ui/editor/ZernoEditorViewBase.h"

#include "model/Identifiers.h"
#include "model/SongDataModel.h"
#include "platform/MakeOptionsYesNo.h"
#include "plugin/globalstate/GlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/AboutWindow.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/workspaces/WorkspaceComponentBase.h"

// Members are built in declaration order: playHeadState comes before viewModel and commandManager
// before toolbar, so the pointer and reference handed to them refer to objects that already exist.
ZernoEditorViewBase::ZernoEditorViewBase (juce::ValueTree tree, GlobalState& state, ZernoPluginProcessor& owner,
                                          bool isAra, bool showLoopButton)
    : uiState (std::move (tree)),
      globalState (state),
      settings (state.getSettings()),
      playHeadState (owner.getPlayHeadState()),
      viewModel (&playHeadState),
      songModel (state.getSongModel()),
      pitchModel (state.getPitchModel()),
      keyboardState (state.getKeyboardState()),
      processor (owner),
      lookAndFeel (state.getLookAndFeel()),
      araView (isAra),
      toolbar (commandManager, isAra, showLoopButton)
{
    // The play-head listener is added only in finishConstruction, so the toolbar it updates is set
    // up first.
    settings.addListener (this);
    pitchModel.addListener (this);
}

ZernoEditorViewBase::~ZernoEditorViewBase()
{
    // Listeners and the key listener go first, so no callback reaches a view that is being torn
    // down; the key mappings belong to commandManager, which is destroyed only after this body.
    playHeadState.removeListener (this);
    removeKeyListener (commandManager.getKeyMappings());
    pitchModel.removeListener (this);
    settings.removeListener (this);
    // An open question's callback holds this view through apply and refused, so it is closed
    // before the view goes away.
    confirmationBox.close();

    // The About window is modal and deletes itself when dismissed; it must not outlive the view.
    delete aboutWindow.getComponent();
}

void ZernoEditorViewBase::finishConstruction()
{
    // The toolbar is bound before the commands are registered and the play-head listener is added,
    // so loopStateChanged always finds the loop button's final setup.
    setupToolbar();
    viewModel.wheelAction = settings.getMouseWheelAction();
    // The view is the first target, so the command manager asks it before any other target;
    // getNextCommandTarget hands on what it does not handle.
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
    addKeyListener (commandManager.getKeyMappings());
    playHeadState.addListener (this);
}

void ZernoEditorViewBase::setupToolbar()
{
    toolbar.setAlgorithm (pitchModel.getAlgorithmName());
    toolbar.onAlgorithmSelected = [this] (const juce::String& name) { changeAlgo (name); };
    toolbar.onSnapSelected = [this] (const SnapGridSelector::Choice& choice) { setSnapChoice (choice); };

    if (araView)
    {
        using Ids = ZernoToolbarFactory::ItemIds;
        // The buttons are set with dontSendNotification, and the callbacks are attached only
        // further down, so the initial states trigger no follow or loop request.
        if (auto* follow = dynamic_cast<juce::Button*> (toolbar.getItemComponent (Ids::followDawItem)))
            follow->setToggleState (followHostSelection, juce::dontSendNotification);
        if (auto* loop = dynamic_cast<juce::Button*> (toolbar.getItemComponent (Ids::loopItem)))
            loop->setToggleState (playHeadState.isLooping(), juce::dontSendNotification);

        toolbar.onTrackSelected = [this] (const juce::String& name)
        {
            // The selector's placeholder entry maps to an empty name, which selectEditingTrack
            // takes as no track.
            selectEditingTrack (name == TrackSelectorToolbarItem::noTrackText ? juce::String() : name);
        };
        toolbar.onFollowDawToggled = [this] (bool on) { setFollowDawSelection (on, true); };
        toolbar.onLoopToggled = [this] (bool on) { requestLooping (on); };
    }
    else
    {
        // Capture exists only in the non-ARA view; the follow, loop and track callbacks are never
        // set there.
        toolbar.onCaptureToggled = [this] (bool on) { setCapturing (on); };
    }

    addAndMakeVisible (toolbar);
}

void ZernoEditorViewBase::requestLooping (bool shouldLoop)
{
    if (playHeadState.hasHostPlaybackController())
    {
        playHeadState.setLooping (shouldLoop);
        return;
    }

    // Without a controller the request is refused by resetting the button to the actual state: a
    // click that turns loop on while isLooping() is false switches the button back off.
    loopStateChanged (playHeadState.isLooping());
}

void ZernoEditorViewBase::markStateDirty()
{
    processor.markStateDirty();
}

void ZernoEditorViewBase::storeUiState()
{
    // Nothing is written while no track is edited, so the last stored values stay in the tree.
    if (editingTrack.isEmpty())
        return;

    const auto loop = playHeadState.getLoopRange();
    const auto visibleTime = viewModel.getVisibleTimeRange();
    const auto visibleNotes = viewModel.getVisibleNoteRange();

    uiState.setProperty (editingTrackKey, editingTrack, nullptr);
    uiState.setProperty (isLoopKey, playHeadState.isLooping(), nullptr);
    // A loop from 2.5 to 12.5 is stored as "2.5|12.5"; parseRangeText reads this format back.
    uiState.setProperty (loopRangeKey, juce::String (loop.start) + "|" + juce::String (loop.end), nullptr);
    uiState.setProperty (visibleTimeKey, juce::String (visibleTime.getStart()) + "|" + juce::String (visibleTime.getEnd()), nullptr);
    uiState.setProperty (visibleNoteKey, juce::String (visibleNotes.getStart()) + "|" + juce::String (visibleNotes.getEnd()), nullptr);
}

juce::Range<double> ZernoEditorViewBase::parseRangeText (const juce::String& text)
{
    // "4|9" gives {4, 9}; "5" has no separator, so its end counts as 0 and the result is {5, 5};
    // "7|3" is raised to {7, 7}; an empty text gives {0, 0}.
    const auto start = text.upToFirstOccurrenceOf ("|", false, false).getDoubleValue();
    const auto end = text.containsChar ('|') ? text.fromFirstOccurrenceOf ("|", false, false).getDoubleValue() : 0.0;
    return { start, juce::jmax (start, end) };
}

void ZernoEditorViewBase::restoreSnapChoice()
{
    // The text must hold exactly four fields, id|name|length|flag; any other count leaves
    // snapChoice as it was.
    const auto parts = juce::StringArray::fromTokens (settings.getSnapSettings(), "|", {});

    if (parts.size() != 4)
        return;

    snapChoice.id = parts[0].getIntValue();
    snapChoice.name = parts[1];
    snapChoice.lengthInQuarters = parts[2].getDoubleValue();
    snapChoice.flag = parts[3].getIntValue() != 0;

    if (auto* selector = toolbar.getSnapSelector())
        selector->setSelectedChoiceByName (snapChoice.name);
}

void ZernoEditorViewBase::restoreVisibleRanges()
{
    auto time = parseRangeText (uiState.getProperty (visibleTimeKey).toString());

    // A missing property parses to {0, 0}, and any span of 1.0 or less is replaced by the default
    // time range.
    if (time.getLength() <= 1.0)
        time = { 0.0, 10.0 };

    viewModel.setVisibleTimeRange (time);

    auto notes = parseRangeText (uiState.getProperty (visibleNoteKey).toString());

    // Only a zero-length note range falls back to the default; a short but non-empty one is kept.
    if (notes.isEmpty())
        notes = { 0.0, 783.0 };

    viewModel.setVisibleNoteRange (notes);
}

void ZernoEditorViewBase::renameEditingTrack (const juce::String& oldTrackName, const juce::String& newTrackName)
{
    // Only an exact name match is followed; any other rename leaves the edited track alone.
    if (editingTrack == oldTrackName)
        editingTrack = newTrackName;
}

void ZernoEditorViewBase::confirmReanalysis (std::function<void()> apply, std::function<void()> refused)
{
    // The ARA view names the track in the question, while the non-ARA view only says "this track".
    const auto title = juce::String ("Are you sure you want to generate new Notes for")
                     + (araView ? ":\n    '" + editingTrack + "' ? " : juce::String (" this track?"));
    const auto options = makeOptionsYesNo (juce::MessageBoxIconType::QuestionIcon, title,
                                           "Clicking YES will lose any edits you have made and replace all notes with re-analyzed values.",
                                           this);

    confirmationBox = ScopedMessageBox::show (options, [apply = std::move (apply), refused = std::move (refused)] (int result)
    {
        // A result of 1 runs apply; any other result runs refused when one was given, since
        // analyzeSelectedTrack passes an empty function.
        if (result == 1)
            apply();
        else if (refused)
            refused();
    });
}

void ZernoEditorViewBase::changeAlgo (const juce::String& algorithmName)
{
    auto track = editingTrack;
    const auto group = pitchModel.findGroupIndex (track);
    // A missing group or a choice equal to the group's current algorithm does nothing, so
    // reselecting the same entry never asks.
    if (group < 0 || pitchModel.getGroupString (group, IDs::PitchAlgoName) == algorithmName)
        return;

    // Another model would drop notes that nothing could give back.
    if (! canAnalyseTrack (track))
    {
        // The toolbar is set back to the group's stored algorithm, so it does not show a choice
        // that was not applied.
        toolbar.setAlgorithm (pitchModel.getGroupString (group, IDs::PitchAlgoName));
        return;
    }

    // The answer comes later: by then the track may be gone or renamed, so it is
    // looked up again by name, never by the index of the moment of asking.
    auto apply = [this, track, algorithmName]
    {
        auto name = track;
        const auto index = pitchModel.findGroupIndex (name);
        if (index < 0)
            return;

        // The group, the stored default in the settings and the pitch model's current algorithm
        // all take the new name, in that order.
        pitchModel.setPitchAlgoName (index, algorithmName.toStdString(), true);
        settings.setAlgoName (algorithmName);
        pitchModel.setAlgorithmName (algorithmName.toStdString());
    };

    // Notes nobody has edited are replaced without asking.
    if (! pitchModel.getGroupBool (group, IDs::NotesEdited))
        return apply();

    confirmReanalysis (std::move (apply), [this, track]
    {
        auto name = track;
        const auto index = pitchModel.findGroupIndex (name);
        // A refusal sets the toolbar back to the group's algorithm, looked up by name again, and
        // does nothing when the track is gone.
        if (index >= 0)
            toolbar.setAlgorithm (pitchModel.getGroupString (index, IDs::PitchAlgoName));
    });
}

void ZernoEditorViewBase::analyzeSelectedTrack()
{
    auto track = editingTrack;
    const auto group = pitchModel.findGroupIndex (track);
    if (group < 0 || ! canAnalyseTrack (track))
        return;

    auto apply = [this, track]
    {
        // As in changeAlgo, the group is found again by name when the answer arrives, and nothing
        // is done when it is gone.
        auto name = track;
        if (pitchModel.findGroupIndex (name) >= 0)
            pitchModel.reanalyseGroup (name);
    };

    if (! pitchModel.getGroupBool (group, IDs::NotesEdited))
        return apply();

    confirmReanalysis (std::move (apply), {});
}

void ZernoEditorViewBase::setSnapChoice (const SnapGridSelector::Choice& choice)
{
    // The choice is stored even without a song model, so it is still saved to the settings and
    // kept in the view.
    snapChoice = choice;

    // The song model tells its listeners itself.
    if (songModel != nullptr)
        songModel->setSnapGrid (choice.name, choice.lengthInQuarters, choice.flag);

    settings.setValue ("SnapSettings", choice.toSettingsText());
}

void ZernoEditorViewBase::enableWorkspace (WorkspaceComponentBase& workspace, bool hasLayers)
{
    // The list must stay in step with the eight children named in the header.
    for (auto* child : std::initializer_list<juce::Component*> { &workspace.getBarTrack(), &workspace.getBarsHeader(),
                                                                 &workspace.getWaveformsView(), workspace.getNoteEditor(),
                                                                 &workspace.getNoteEditorHeader(), &workspace.getOverlay(),
                                                                 &workspace.getHorizontalScrollbar(),
                                                                 &workspace.getVerticalScrollbar() })
        child->setEnabled (hasLayers);
}

void ZernoEditorViewBase::updateToolbarForLayers()
{
    const auto* editor = getNoteEditor();
    // The toolbar enables its track items only when a note editor exists and shows at least one
    // layer.
    toolbar.updateItemsForTrack (editor != nullptr && ! editor->getShownLayers().empty());
}

void ZernoEditorViewBase::loopStateChanged (bool looping)
{
    // dontSendNotification keeps this update from firing onLoopToggled, which would call
    // requestLooping again.
    if (auto* loop = dynamic_cast<juce::Button*> (toolbar.getItemComponent (ZernoToolbarFactory::loopItem)))
        loop->setToggleState (looping, juce::dontSendNotification);
}

// Each of these changes alters what the saved project holds, so each only marks the processor's
// state dirty.
void ZernoEditorViewBase::layerVisibilityChanged (const juce::String&, std::int32_t, bool) { markStateDirty(); }
void ZernoEditorViewBase::notesEditedChanged (const juce::String&, bool) { markStateDirty(); }
void ZernoEditorViewBase::layerNotesFiltered (const juce::String&, const juce::String&) { markStateDirty(); }
void ZernoEditorViewBase::playAudioChanged (const juce::String&, bool) { markStateDirty(); }
void ZernoEditorViewBase::playMidiChanged (const juce::String&, bool) { markStateDirty(); }
void ZernoEditorViewBase::midiVolChanged (const juce::String&, float) { markStateDirty(); }
void ZernoEditorViewBase::midiPanChanged (const juce::String&, float) { markStateDirty(); }
void ZernoEditorViewBase::audioPlayVolChanged (const juce::String&, float) { markStateDirty(); }
void ZernoEditorViewBase::audioPlayPanChanged (const juce::String&, float) { markStateDirty(); }

// The sensitivity, profile and pitch-bend display are saved with the track; a sensitivity
// change that hides or shows no note sends only this.
void ZernoEditorViewBase::groupSettingChanged (const juce::String&, std::int32_t, std::int32_t, float, const juce::String&)
{
    markStateDirty();
}

void ZernoEditorViewBase::showAboutWindow()
{
    // At most one About window exists; a second request raises the open one.
    if (auto* open = aboutWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto content = std::make_unique<AboutWindow>();
    // The SafePointer lets the window close after the view is gone without writing to a deleted
    // view.
    content->onClose = [safeThis = juce::Component::SafePointer<ZernoEditorViewBase> (this)]
    {
        if (safeThis != nullptr)
            safeThis->aboutWindow = nullptr;
    };
    content->setSize (450, 360);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "About";
    options.dialogBackgroundColour = juce::Colour (0xff0e345a);
    // The options take ownership of the content, so the unique_ptr is released here.
    options.content.setOwned (content.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;

    aboutWindow = options.launchAsync();
}

void ZernoEditorViewBase::paint (juce::Graphics& g)
{
    // The background colour comes from the current look and feel.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void ZernoEditorViewBase::layOutBelowToolbar (juce::Component& workspace)
{
    auto area = getLocalBounds();
    // The toolbar takes 50 pixels, or the whole height when the view is smaller: at a height of
    // 600 the workspace gets 550, at 30 the toolbar gets all 30 and the workspace gets 0.
    toolbar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), toolbarHeight)));
    workspace.setBounds (area);
}
