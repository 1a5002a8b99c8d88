/*
 * Runs the plug-in editor outside ARA hosts: it builds the non-ARA workspace, keeps one editing
 * track per instance and turns audio captures into clips of that track. setCapturing routes to
 * startCapture, which checks the capture folder, shows the overlay, starts the processor and then
 * polls the renderer for a host jump. stopCapture takes the processor's result. When that result
 * holds audio, it widens the time range, stores the clip and transport snapshots, and scrolls to
 * the clip with following held until the next play start. Undo-manager changes refresh command
 * states and mark the plug-in state dirty, and layer changes switch the workspace content and the
 * capture overlay.
 */
#include "ui/editor/ZernoNonAraEditorView.h"

#include "model/Identifiers.h"
#include "model/SongModelNonAra.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/logging/Logging.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/CaptureFile.h"
#include "ui/toolbar/ZernoToolbarFactory.h"
#include "ui/workspaces/WorkspaceComponentNonAra.h"

namespace
{
// Polling period of hostJumpWatch while a capture runs, in milliseconds.
constexpr int hostJumpWatchMilliseconds = 100;
} // namespace

ZernoNonAraEditorView::ZernoNonAraEditorView (juce::ValueTree tree, NonAraGlobalState& state, ZernoPluginProcessor& owner)
    : ZernoEditorViewBase (std::move (tree), state, owner, false, false),
      nonAraState (state)
{
    // The workspace must exist before finishConstruction and before the note-editor listener is
    // added, since both reach it through the workspace pointer.
    workspace = std::make_unique<WorkspaceComponentNonAra> (playHeadState, viewModel, pitchModel, *songModel, settings,
                                                            state.getClipThumbnailCache(), nonAraState, commandManager,
                                                            undoManager, keyboardState);
    addAndMakeVisible (*workspace);
    workspace->getNoteEditor()->addListener (this);
    finishConstruction();
    // The undo listener is attached last, after construction has finished.
    undoManager.addChangeListener (this);
}

ZernoNonAraEditorView::~ZernoNonAraEditorView()
{
    // A capture still running is stopped through setCapturing, so its audio becomes a clip before
    // the workspace is torn down.
    if (const auto* renderer = processor.getNonAraRenderer(); renderer != nullptr && renderer->isCapturing())
        setCapturing (false);

    playHeadState.removeListener (this);
    undoManager.removeChangeListener (this);
    workspace->getNoteEditor()->removeListener (this);
    // Resetting the workspace explicitly, after the listeners are removed, destroys it while the
    // rest of the view is still whole.
    workspace.reset();
}

NoteEditor* ZernoNonAraEditorView::getNoteEditor() const
{
    // Returns null once the workspace is gone, for example during destruction.
    return workspace != nullptr ? workspace->getNoteEditor() : nullptr;
}

void ZernoNonAraEditorView::resized()
{
    layOutBelowToolbar (*workspace);
}

void ZernoNonAraEditorView::enableContent (bool hasLayers)
{
    // Four cases: no layers and no overlay shows the idle overlay; layers, no capture and an
    // overlay hides it; layers during a capture keep the recording overlay; no layers with an
    // overlay already shown leave it.
    enableWorkspace (*workspace, hasLayers);

    // With nothing to show, the overlay tells how to capture; notes that arrive (a clip
    // analysed again once its audio is back) take its place unless a capture runs.
    const auto* renderer = processor.getNonAraRenderer();
    const auto capturing = renderer != nullptr && renderer->isCapturing();

    if (! hasLayers && ! workspace->isCaptureOverlayShown())
        workspace->showCaptureOverlay (true, false);
    else if (hasLayers && ! capturing && workspace->isCaptureOverlayShown())
        workspace->showCaptureOverlay (false, false);
}

//==============================================================================
void ZernoNonAraEditorView::restoreUiState()
{
    // A new instance gets a capture track of its own, which the saved UI state keeps.
    auto track = uiState.getProperty (editingTrackKey).toString();

    // An empty saved track means a fresh instance: a new UUID string names its capture track, and
    // selectEditingTrack then stores it as the editing track.
    if (track.isEmpty())
        track = juce::Uuid().toString();

    selectEditingTrack (track);
    restoreSnapChoice();
    restoreVisibleRanges();
}

void ZernoNonAraEditorView::selectEditingTrack (const juce::String& trackName)
{
    // The body runs only on a real change of track. The calls after it run on every call, so a
    // repeated selection still refreshes content and toolbar.
    if (trackName != editingTrack)
    {
        // The undo listener is detached for the switch and attached again at the end of the
        // method; JUCE's change-listener list ignores a second add of the same listener, so an
        // unchanged name costs nothing.
        undoManager.removeChangeListener (this);
        editingTrack = trackName;

        if (auto* renderer = processor.getNonAraRenderer())
        {
            // The renderer takes the track name as its group, so captured and rendered MIDI follow
            // the newly edited track.
            renderer->setGroupName (trackName);
            renderer->getMidiRenderer().syncGroupSettings (trackName);
        }

        // Only a named track is registered with the global state and asked for note layers it does
        // not yet have.
        if (trackName.isNotEmpty())
        {
            nonAraState.addTrack (trackName);
            pitchModel.requestMissingNoteLayers (trackName);
        }

        workspace->setEditingTrack (trackName, {});

        // findGroupIndex is handed a copy of the name rather than the track name itself.
        auto groupName = trackName;
        // The toolbar's algorithm is updated only when the pitch model already has a group for the
        // track.
        if (const auto group = pitchModel.findGroupIndex (groupName); group >= 0)
            toolbar.setAlgorithm (pitchModel.getGroupString (group, IDs::PitchAlgoName));
    }

    enableContent (! workspace->getNoteEditor()->getRegisteredLayers().empty());
    updateToolbarForLayers();
    undoManager.addChangeListener (this);
}

//==============================================================================
void ZernoNonAraEditorView::applyColourSettings()
{
    // The waveform colour is applied even when the editing track has no group yet; the note
    // colours below need one.
    workspace->setWaveformColour (juce::Colour::fromString (settings.getWaveformColour()));

    const auto noteColour = juce::Colour::fromString (settings.getMidiNoteColour()).getARGB();
    auto groupName = editingTrack;

    if (pitchModel.findGroupIndex (groupName) < 0)
        return;

    pitchModel.setGroupColour (editingTrack, noteColour);

    // Each layer key of the group is split back into its group and source so that every layer
    // takes the MIDI note colour.
    for (const auto& layerKey : pitchModel.getGroupLayerKeys (editingTrack))
    {
        juce::String group, source;
        PitchModel::splitGroupKey (layerKey, group, source);
        pitchModel.setLayerColour (group, source, (std::int32_t) noteColour);
    }
}

void ZernoNonAraEditorView::settingsChanged()
{
    applyColourSettings();
    // The wheel setting is copied into the view model on each settings change, next to the
    // colours.
    viewModel.wheelAction = settings.getMouseWheelAction();
}

//==============================================================================
void ZernoNonAraEditorView::setCapturing (bool shouldCapture)
{
    if (shouldCapture)
        startCapture();
    else
        stopCapture();
}

void ZernoNonAraEditorView::startCapture()
{
    // The folder is checked and prepared before anything starts. On failure, the error is logged,
    // a warning is shown and the capture button is set back to idle, with no overlay change and no
    // processor call.
    const auto folder = settings.getCaptureFolder();

    if (const auto prepared = CaptureFile::prepareFolder (folder); prepared.failed())
    {
        logLine ("ERROR Capture not started: the capture folder \"" + folder.getFullPathName() + "\" cannot be used: "
                 + prepared.getErrorMessage());
        globalState.showMessageBox (juce::MessageBoxOptions()
                                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                                        .withTitle ("Capture Audio")
                                        .withMessage ("The capture folder cannot be created or written:\n"
                                                      + folder.getFullPathName()
                                                      + "\n\nChoose another capture folder in the settings.")
                                        .withButton ("Ok")
                                        .withAssociatedComponent (this));
        // Without this reset, the toolbar's capture toggle would stay pressed with no capture
        // running.
        showCaptureButtonIdle();
        return;
    }

    workspace->showCaptureOverlay (true, true);
    // The capture file name is built from the folder and the current time.
    processor.startCapture (CaptureFile::makeFile (folder, juce::Time::getCurrentTime()));
    // The renderer reports a host jump only when asked, so it is polled every 100 ms until a jump
    // is seen or stopCapture stops the timer.
    hostJumpWatch.startTimer (hostJumpWatchMilliseconds);
}

void ZernoNonAraEditorView::watchForHostJump()
{
    auto* renderer = processor.getNonAraRenderer();

    // Nothing happens until the renderer reports a jump. The first report stops the poll and
    // switches the overlay to its host-jumped notice.
    if (renderer == nullptr || ! renderer->reportHostJump().has_value())
        return;

    hostJumpWatch.stopTimer();
    workspace->getCaptureOverlay().showHostJumped();
}

void ZernoNonAraEditorView::stopCapture()
{
    // The poll stops first, so no host-jump notice can appear after the capture has ended.
    hostJumpWatch.stopTimer();
    workspace->showCaptureOverlay (false, false);
    showCaptureButtonIdle();

    const auto capture = processor.stopCapture();

    // A result that holds a clip is added; otherwise its file, start and length are logged.
    if (capture.holdsClip())
    {
        addCapturedClip (capture);
        return;
    }

    logLine ("ERROR Capture gave no audio (file \"" + capture.filePath + "\", start "
             + juce::String (capture.startSeconds) + " s, length " + juce::String (capture.lengthSeconds) + " s)");

    // After an empty capture the idle overlay comes back only when the track has no notes at all.
    if (workspace->getNoteEditor()->getRegisteredLayers().empty())
        workspace->showCaptureOverlay (true, false);
}

void ZernoNonAraEditorView::addCapturedClip (const CaptureResult& capture)
{
    // Worked example: total range 0–10 s, capture starting at 9 s lasting 4 s gives end = max(10,
    // 9 + 4 + 2) = 15, so the range becomes 0–15 s. The range always reaches 2 s past the clip's
    // end and never shrinks.
    const auto total = viewModel.getTotalTimeRange();
    const auto end = juce::jmax (total.getEnd(), capture.startSeconds + capture.lengthSeconds + 2.0);
    viewModel.setTotalTimeRange ({ juce::jmin (total.getStart(), end), end });

    // The clip is stored under its file name only, not the full path.
    nonAraState.addClip (editingTrack, juce::File (capture.filePath).getFileName(), capture.startSeconds,
                         capture.lengthSeconds);

    // Without a renderer the clip is still added, but no transport snapshots are stored.
    if (const auto* renderer = processor.getNonAraRenderer())
        nonAraState.getNonAraSongModel().addTransportSnapshots (renderer->getTransportSnapshots(),
                                                                renderer->getCaptureSpan());

    showNewClip (capture.startSeconds);
}

void ZernoNonAraEditorView::showNewClip (double startSeconds)
{
    // The host may still be playing past the clip: the view stays on the new notes until
    // the host starts playing again.
    viewModel.scrollTo (startSeconds);

    // The hold is raised once per new clip. If several clips arrive before a play start, only one
    // hold is taken, and playStateChanged lowers exactly that one.
    if (! followHeldForNewClip)
    {
        viewModel.raiseFollowHold();
        followHeldForNewClip = true;
    }
}

void ZernoNonAraEditorView::playStateChanged (bool playing)
{
    // Only a play start releases the hold; a stop, or a start with no hold, leaves the view model
    // unchanged.
    if (playing && followHeldForNewClip)
    {
        viewModel.lowerFollowHold();
        followHeldForNewClip = false;
    }
}

void ZernoNonAraEditorView::showCaptureButtonIdle()
{
    // The capture item may not be a button or may not exist; in that case nothing is reset.
    if (auto* button = dynamic_cast<juce::Button*> (toolbar.getItemComponent (ZernoToolbarFactory::captureItem)))
        button->setToggleState (false, juce::dontSendNotification);
}

bool ZernoNonAraEditorView::canAnalyseTrack (const juce::String& trackName)
{
    // A track with no clip list can always be analysed.
    const auto* clips = nonAraState.getClips (trackName);

    if (clips == nullptr)
        return true;

    // Each clip's file is opened with the format manager. The first clip that cannot be read
    // raises the missing-audio alert once and refuses the analysis.
    for (const auto& clip : *clips)
    {
        const std::unique_ptr<juce::AudioFormatReader> reader (
            nonAraState.getFormatManager().createReaderFor (nonAraState.getClipFile (clip->name)));

        if (reader == nullptr)
        {
            nonAraState.alertMissingAudio (NonAraGlobalState::missingAudioForNotes);
            return false;
        }
    }

    return true;
}

//==============================================================================
void ZernoNonAraEditorView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the undo manager is handled here; other broadcasters are ignored.
    if (source != &undoManager)
        return;

    commandManager.commandStatusChanged();

    // The capture track's notes travel in the plug-in state: an undo back to an empty
    // history changes them as much as an edit does.
    if (undoManager.canUndo() || undoManager.canRedo())
        markStateDirty();
}

void ZernoNonAraEditorView::layersChanged (bool hasLayers, bool hasShownLayers)
{
    // A track with no layers at all shows the capture overlay; the toolbar follows only the layers
    // currently shown.
    enableContent (hasLayers);
    toolbar.updateItemsForTrack (hasShownLayers);
}
