/*
 * Implements the editor view for ARA hosts: its tracks are the named, shown region sequences of
 * the host's document, and one of them at a time is edited through the workspace component. The
 * constructor follows the document's first musical context, builds the workspace and only then
 * listens to the document, the host's editor view and the undo manager; the destructor detaches
 * all of these before releasing the context and the workspace. Host callbacks about added,
 * removed, reordered or hidden sequences and about selections end in refreshTrackList and
 * selectEditingTrack, which switch the track, request missing analysis and retarget the musical
 * context.
 */
#include "ui/editor/ZernoAraEditorView.h"

#include "model/Identifiers.h"
#include "model/SongDataModelAra.h"
#include "platform/ara/ARAMusicalContext.h"
#include "platform/ara/ARAPlaybackRegion.h"
#include "plugin/ara/ZernoDocumentController.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/workspaces/AraTrackNames.h"
#include "ui/workspaces/WorkspaceComponent.h"

namespace
{
// Inside AAX the base view gets false as its last constructor flag and the bar track allows no
// loop dragging.
bool runsInAax (const ZernoPluginProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_AAX;
}

/** The musical context a selection points at: its first region sequence's, else that of
    its first playback region's sequence. */
ara::ARAMusicalContext* contextOf (const ara::ARAViewSelection& selection)
{
    // Region sequences take precedence; a playback region counts only when no sequence is
    // selected.
    const auto& sequences = selection.getRegionSequences();

    if (! sequences.empty())
        return sequences.front()->getMusicalContext();

    const auto& regions = selection.getPlaybackRegions();

    if (! regions.empty())
        if (auto* sequence = regions.front()->getRegionSequence())
            return sequence->getMusicalContext();

    return nullptr;
}

// The end is clamped to be at least the start, so a negative duration gives an empty range: start
// 2 with duration -1 gives 2 to 2.
juce::Range<float> timeRangeOf (const ara::ARAContentTimeRange& range)
{
    const auto start = (float) range.start;
    return { start, juce::jmax ((float) (range.start + range.duration), start) };
}
} // namespace

// The song model must be a SongDataModelAra; a dynamic_cast to a reference throws std::bad_cast
// otherwise.
ZernoAraEditorView::ZernoAraEditorView (juce::ValueTree tree, ZernoDocumentController& documentController,
                                        ara::ARAEditorView& editorView, ZernoPluginProcessor& owner)
    : ZernoEditorViewBase (std::move (tree), documentController, owner, true, ! runsInAax (owner)),
      controller (documentController),
      araEditorView (editorView),
      document (*documentController.getDocument<ara::ARADocument>()),
      songModelAra (dynamic_cast<SongDataModelAra&> (*documentController.getSongModel()))
{
    // The workspace does not exist yet, so setMusicalContext skips its bar-track repaint here.
    setMusicalContext (firstMusicalContext());
    playHeadState.setDocument (&document);

    // Copied before the workspace is built so that the first track list already leaves hidden
    // sequences out.
    hiddenSequences = araEditorView.getHiddenRegionSequences();

    workspace = std::make_unique<WorkspaceComponent> (araEditorView, document, playHeadState, viewModel, pitchModel,
                                                      songModelAra, settings, controller.getWaveformCache(),
                                                      commandManager, undoManager, keyboardState);

    // AAX hosts take no loop range from the editor.
    workspace->getBarTrack().loopDragEnabled = ! runsInAax (owner);

    // For the one host matched by its description here, the workspace takes its host position from
    // this view.
    if (juce::String (juce::PluginHostType().getHostDescription()) == "ProTools")
        workspace->setHostPositionSource (this);

    addAndMakeVisible (*workspace);
    workspace->getNoteEditor()->addListener (this);
    finishConstruction();
    // false fills the selector without choosing a track; restoreUiState picks the track once the
    // editor calls it.
    refreshTrackList (false);

    // These listeners are added last, so no host or undo callback reaches a view whose workspace
    // is not built yet.
    document.addListener (this);
    araEditorView.addListener (this);
    undoManager.addChangeListener (this);
}

ZernoAraEditorView::~ZernoAraEditorView()
{
    // Every listener is detached before the context is released and the workspace destroyed, so no
    // callback reaches a half torn-down view.
    playHeadState.removeListener (this);
    undoManager.removeChangeListener (this);
    workspace->getNoteEditor()->removeListener (this);
    araEditorView.removeListener (this);
    document.removeListener (this);
    // Passing null also removes this view from the old context's listeners and clears the context
    // in the song model and the play-head state.
    setMusicalContext (nullptr);
    hiddenSequences.clear();
    workspace.reset();
}

NoteEditor* ZernoAraEditorView::getNoteEditor() const
{
    // Null only while no workspace exists.
    return workspace != nullptr ? workspace->getNoteEditor() : nullptr;
}

void ZernoAraEditorView::resized()
{
    layOutBelowToolbar (*workspace);
}

//==============================================================================
juce::StringArray ZernoAraEditorView::getTrackNames() const
{
    // Hidden sequences are left out, so hiding a sequence in the host removes its track from the
    // selector.
    return AraTrackNames::names (AraTrackNames::shownSequences (document, hiddenSequences));
}

ara::ARARegionSequence* ZernoAraEditorView::findEditingRegionSequence() const
{
    const auto shown = AraTrackNames::shownSequences (document, hiddenSequences);
    // The lookup goes by name, so when two shown sequences share a name the first one in list
    // order is returned; -1 gives null.
    const auto index = AraTrackNames::names (shown).indexOf (editingTrack);
    return index >= 0 ? shown[(size_t) index] : nullptr;
}

ara::ARAMusicalContext* ZernoAraEditorView::firstMusicalContext() const
{
    const auto& contexts = document.getMusicalContexts();
    // Null when the document has no musical context.
    return contexts.empty() ? nullptr : contexts.front();
}

void ZernoAraEditorView::refreshTrackList (bool selectTrack)
{
    // The end of the host's edit calls this again.
    if (controller.getDocumentController()->isHostEditingDocument())
        return;

    const auto names = getTrackNames();

    // The first name is chosen only when asked to, when no track is being edited and when there is
    // a name at all.
    if (selectTrack && editingTrack.isEmpty() && ! names.isEmpty())
        selectEditingTrack (names[0]);

    if (auto* selector = toolbar.getTrackSelector())
        selector->setTracks (names, editingTrack);
}

void ZernoAraEditorView::selectEditingTrack (const juce::String& trackName)
{
    // Reselecting the current track skips the switch but still refreshes the workspace's enabled
    // state and the toolbar below.
    if (trackName != editingTrack)
    {
        // Detached for the switch and added back at the end, so undo-manager changes made while
        // switching are not reported to the controller as note edits.
        undoManager.removeChangeListener (this);

        // The old track's view is kept before the new one replaces it.
        if (editingTrack.isNotEmpty())
            storeUiState();

        editingTrack = trackName;
        auto groupName = trackName;
        // A negative group index means the track has no group: no spectrograms are requested and
        // the toolbar's algorithm is left as it is.
        const auto group = pitchModel.findGroupIndex (groupName);

        // Audio added while no editor was open is analysed when its track is next edited.
        if (trackName.isNotEmpty())
        {
            pitchModel.requestMissingNoteLayers (trackName);

            if (group >= 0 && pitchModel.getShowSpectrogram (group))
                pitchModel.requestMissingSpectrograms (trackName);
        }

        // An empty region key: no particular region's layer is activated yet.
        workspace->setEditingTrack (trackName, {});

        if (auto* selector = toolbar.getTrackSelector())
            selector->selectTrack (trackName);

        if (group >= 0)
            toolbar.setAlgorithm (pitchModel.getGroupString (group, IDs::PitchAlgoName));

        auto* sequence = findEditingRegionSequence();
        // Without a matching sequence the view falls back to the document's first context, which
        // may also be null.
        setMusicalContext (sequence != nullptr ? sequence->getMusicalContext() : firstMusicalContext());
    }

    // The workspace is enabled only while the note editor has registered layers.
    enableWorkspace (*workspace, ! workspace->getNoteEditor()->getRegisteredLayers().empty());
    updateToolbarForLayers();
    undoManager.addChangeListener (this);
}

void ZernoAraEditorView::setMusicalContext (ara::ARAMusicalContext* context)
{
    // Returning early keeps the same context from being listened to twice.
    if (context == musicalContext)
        return;

    if (musicalContext != nullptr)
        musicalContext->removeListener (this);

    musicalContext = context;

    if (musicalContext != nullptr)
        musicalContext->addListener (this);

    songModelAra.selectMusicalContext (musicalContext);

    // The play-head state converts the host's loop points with it: it may never keep a
    // context the host has destroyed.
    playHeadState.setMusicalContext (musicalContext);

    if (workspace != nullptr)
        workspace->getBarTrack().repaint();
}

//==============================================================================
bool ZernoAraEditorView::isActiveEditor() const
{
    // Active means this view's enclosing plugin editor is the one the global state marks as
    // active; with no enclosing editor it is never active.
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    return editor != nullptr && globalState.getActiveEditor() == editor;
}

bool ZernoAraEditorView::followHostSelection (const ara::ARAViewSelection& selection)
{
    const auto& sequences = selection.getRegionSequences();
    const auto& regions = selection.getPlaybackRegions();
    juce::String name;

    // The name comes from the first selected sequence, else from the first playback region's
    // sequence; an empty name leaves the edited track unchanged and returns false.
    if (! sequences.empty())
        name = ZernoDocumentController::getTrackName (sequences.front());
    else if (! regions.empty())
        name = ZernoDocumentController::getTrackName (regions.front()->getRegionSequence());

    if (name.isEmpty())
        return false;

    selectEditingTrack (name);

    // The first selected region's key tells the workspace which layer of the track to activate.
    if (! regions.empty())
        workspace->setEditingTrack (editingTrack, controller.getRegionKey (regions.front()));

    return true;
}

void ZernoAraEditorView::onNewSelection (const ara::ARAViewSelection& selection)
{
    // The musical context follows the selection in every editor, active or not.
    if (auto* context = contextOf (selection); context != nullptr && context != musicalContext)
        setMusicalContext (context);

    if (const auto* range = selection.getTimeRange())
        viewModel.setHostSelection (timeRangeOf (*range));

    // Several editors may show the document: only the one the user works in follows.
    if (! isActiveEditor())
        return;

    if (isFollowingHostSelection())
    {
        followHostSelection (selection);
    }
    else
    {
        const auto& regions = selection.getPlaybackRegions();

        // Without following, the edited track stays; only the last selected region of the
        // selection sets the active layer.
        if (! regions.empty())
            workspace->setEditingTrack (editingTrack, controller.getRegionKey (regions.back()));
    }
}

void ZernoAraEditorView::onHideRegionSequences (const std::vector<ara::ARARegionSequence*>& sequences)
{
    // Nothing was hidden and nothing is hidden now, so the track list cannot change.
    if (hiddenSequences.empty() && sequences.empty())
        return;

    hiddenSequences = sequences;
    refreshTrackList (true);
}

void ZernoAraEditorView::setFollowDawSelection (bool shouldFollow, bool applyNow)
{
    // The choice is kept in the base flag and saved in the settings, so restoreUiState reads it
    // back later.
    ZernoEditorViewBase::followHostSelection = shouldFollow;
    settings.setValue (AppSettings::followDawSelectionKey, shouldFollow);

    if (shouldFollow && applyNow && isActiveEditor())
        followHostSelection (araEditorView.getViewSelection());
}

//==============================================================================
void ZernoAraEditorView::didEndEditing (ara::ARADocument*)
{
    refreshTrackList (true);
}

void ZernoAraEditorView::didAddMusicalContextToDocument (ara::ARADocument*, ara::ARAMusicalContext* context)
{
    // A new context is adopted only while the view follows none.
    if (musicalContext == nullptr)
        setMusicalContext (context);
}

void ZernoAraEditorView::didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*)
{
    refreshTrackList (true);
}

void ZernoAraEditorView::willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence*)
{
    refreshTrackList (true);
}

void ZernoAraEditorView::didReorderRegionSequencesInDocument (ara::ARADocument*)
{
    refreshTrackList (true);
}

void ZernoAraEditorView::willDestroyMusicalContext (ara::ARAMusicalContext* context)
{
    // Dropping the context before the host destroys it keeps the song model and play-head state
    // from holding a dead pointer.
    if (context == musicalContext)
        setMusicalContext (nullptr);
}

//==============================================================================
void ZernoAraEditorView::restoreUiState()
{
    // The track comes from the stored state; failing that, from the host selection's first
    // sequence if no other editor edits it; failing that, from an unused track name.
    auto track = PitchModel::stripKeySeparator (uiState.getProperty (editingTrackKey).toString());
    const auto& selection = araEditorView.getViewSelection();

    if (track.isEmpty() && ! selection.getRegionSequences().empty())
    {
        const auto selected = ZernoDocumentController::getTrackName (selection.getRegionSequences().front());

        if (globalState.findEditorOfTrack (selected) == nullptr)
            track = selected;
    }

    if (track.isEmpty())
        track = controller.getUnusedTrackName();

    // The follow flag is read from the properties file with false as default and written back, so
    // it persists even when it was missing.
    const bool follow = settings.getPropertiesFile().getBoolValue (AppSettings::followDawSelectionKey, false);
    ZernoEditorViewBase::followHostSelection = follow;
    settings.setValue (AppSettings::followDawSelectionKey, follow);

    if (auto* toggle = dynamic_cast<juce::Button*> (toolbar.getItemComponent (ZernoToolbarFactory::followDawItem)))
        toggle->setToggleState (follow, juce::dontSendNotification);

    selectEditingTrack (track);
    restoreSnapChoice();

    requestLooping (static_cast<bool> (uiState.getProperty (isLoopKey, false)));

    // A stored empty loop falls back to the host's time selection, or to 0 to 4 when the host
    // selects no time.
    const auto stored = parseRangeText (uiState.getProperty (loopRangeKey).toString());
    auto loop = juce::Range<float> ((float) stored.getStart(), (float) stored.getEnd());

    if (loop.isEmpty())
    {
        const auto* range = selection.getTimeRange();
        loop = range != nullptr ? timeRangeOf (*range) : juce::Range<float> (0.0f, 4.0f);
    }

    playHeadState.setLoopRange (loop.getStart(), loop.getEnd());
    restoreVisibleRanges();
}

//==============================================================================
void ZernoAraEditorView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &undoManager)
        return;

    // Refreshes command states such as whether undo and redo are enabled.
    commandManager.commandStatusChanged();

    // An undo back to an empty history changes the notes as much as an edit does.
    if (! undoManager.canUndo() && ! undoManager.canRedo())
        return;

    // Each layer of the edited track's group is reported, since the undo step may have touched any
    // of them.
    for (const auto& layerKey : pitchModel.getGroupLayerKeys (editingTrack))
        controller.notifyGroupNotesChanged (layerKey);
}

void ZernoAraEditorView::layersChanged (bool hasLayers, bool hasShownLayers)
{
    enableWorkspace (*workspace, hasLayers);
    toolbar.updateItemsForTrack (hasShownLayers);
}

void ZernoAraEditorView::trackClicked (const juce::String& trackName)
{
    // Clicking the track whose sequence already feeds the keyboard changes nothing.
    if (controller.findRegionSequence (trackName) == controller.getKeyboardRegionSequence().load())
        return;

    // A note still sounding for the old sequence would hang once its renderer stops playing.
    keyboardState.allNotesOff (0);
    controller.selectKeyboardRegionSequence (trackName);
}

void ZernoAraEditorView::settingsChanged()
{
    // Only the mouse-wheel action is taken over from the settings.
    viewModel.wheelAction = settings.getMouseWheelAction();
}
