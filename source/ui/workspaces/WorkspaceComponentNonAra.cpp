/*
 * Shows captured clips in the non-ARA workspace, with one clip row and one header per track name
 * and the capture cover on top while capturing. As a pitch-model listener, it adds a clip painter
 * to the edited track's row when a layer appears and reloads missing audio when a layer's notes
 * are read again. setEditingTrack creates the row once per name, then either activates a given
 * source's layer or replays the track's clips from the global state through layerAdded. The
 * capture cover is a child only while shown, and resized keeps it over the overlay's area.
 */
#include "ui/workspaces/WorkspaceComponentNonAra.h"

#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/settings/AppSettings.h"
#include "plugin/thumbnails/ClipThumbnailCache.h"

#include <algorithm>

WorkspaceComponentNonAra::WorkspaceComponentNonAra (PlayHeadState& playHead, ViewModel& model, PitchModel& pitches,
                                                    SongDataModel& songModel, AppSettings& settingsToUse,
                                                    ClipThumbnailCache& cache, NonAraGlobalState& state,
                                                    juce::ApplicationCommandManager& commandManager,
                                                    juce::UndoManager& undoManager, juce::MidiKeyboardState& keyboardState)
    : WorkspaceComponentBase (playHead, model, pitches, songModel, settingsToUse, commandManager, undoManager, keyboardState,
                              false, std::make_unique<WaveformsViewNonAra>()),
      thumbnailCache (cache),
      globalState (state),
      captureOverlay (playHead)
{
    // layerAdded and layerNotesChanged arrive through this listener.
    pitchModel.addListener (this);
    viewModel.setVisibleTimeRange ({ 0.0, 4.0 });
    startTimer (timerIntervalMs);
}

WorkspaceComponentNonAra::~WorkspaceComponentNonAra()
{
    // The timer and the listener go first; the rows are destroyed here while the strip that holds
    // them still exists.
    stopTimer();
    pitchModel.removeListener (this);
    trackViews.clear();
    trackHeaders.clear();
}

void WorkspaceComponentNonAra::setEditingTrack (const juce::String& trackName, const juce::String& sourceKey)
{
    // Rows of earlier tracks stay, because addTrack skips names it already has.
    if (trackName != editingTrack)
    {
        editingTrack = trackName;
        noteEditorHeader.setEditingTrack (trackName);
        noteEditor.setEditingTrack (trackName);
        addTrack (trackName);
    }

    // A given source key only activates that layer; the track's clips are not replayed.
    if (sourceKey.isNotEmpty())
    {
        noteEditor.activateSourceLayer (sourceKey);
        return;
    }

    const auto* clips = globalState.getClips (trackName);

    // No clip list is recorded for this track.
    if (clips == nullptr)
        return;

    for (const auto& layerKey : pitchModel.getGroupLayerKeys (trackName))
    {
        const auto parts = PitchModel::splitLayerKey (layerKey);
        // When the key has fewer than two parts, the source is empty.
        const auto source = parts.size() > 1 ? parts[1] : juce::String();
        // The first clip with that name is used; layers with no matching clip are skipped.
        const auto clip = std::find_if (clips->begin(), clips->end(), [&source] (const auto& c) { return c->name == source; });

        if (clip != clips->end())
            layerAdded (trackName, source, (*clip)->start, (*clip)->end);
    }
}

void WorkspaceComponentNonAra::addTrack (const juce::String& trackName)
{
    // Only one row and one header per name.
    if (trackViews.count (trackName) > 0)
        return;

    // The colour comes from the settings' string form.
    const auto colour = juce::Colour::fromString (settings.getWaveformColour());

    auto& view = trackViews[trackName];
    view = std::make_unique<TrackView> (trackName, viewModel, pitchModel, colour);
    view->addChangeListener (this);
    waveformsView->addAndMakeVisible (*view);

    auto& header = trackHeaders[trackName];
    header = std::make_unique<AudioTrackHeader> (pitchModel, trackName, colour);
    addAndMakeVisible (*header);

    // The strip now holds another row, so the layout is redone.
    resized();
}

void WorkspaceComponentNonAra::layerAdded (const juce::String& group, const juce::String& source, double start, double end)
{
    // With no row yet, the group's row is created, even when the group is not the edited track.
    if (trackViews.empty())
        addTrack (group);

    // Another track's clip does not belong in the edited row, which would never let it go:
    // a row removes only the clips of its own track.
    auto* view = group == editingTrack ? findTrackView (editingTrack) : nullptr;

    // One painter per clip: a second one would share the thumbnail that the first destroys.
    if (view == nullptr || view->hasClipView (source))
        return;

    // The clip's audio is the file named by the source, inside the capture folder.
    const auto path = settings.getCaptureFolder().getChildFile (source).getFullPathName();
    view->addClipView (std::make_unique<ClipView> (path, source, start, end, thumbnailCache, *view, view->getColour()));
    view->updateEndTime();
    view->repaint();
}

void WorkspaceComponentNonAra::layerNotesChanged (const juce::String& layerKey, bool, bool)
{
    // New notes were read from the clip's audio: a file that was missing is back.
    juce::String group, source;
    // Only the group and the source of the layer key are used; the two flags are ignored.
    PitchModel::splitGroupKey (layerKey, group, source);
    auto* view = group == editingTrack ? findTrackView (editingTrack) : nullptr;

    if (view == nullptr)
        return;

    // Every clip painter with that source reloads its audio.
    for (int i = 0; i < view->getNumClipViews(); ++i)
        if (view->getClipView (i).getSourceKey() == source)
            view->getClipView (i).reloadMissingAudio();
}

void WorkspaceComponentNonAra::showCaptureOverlay (bool visible, bool capturing)
{
    if (visible)
    {
        // Added only when it is not already shown, so repeated calls neither add it again nor
        // bring it to the front again.
        if (! captureOverlay.isVisible())
        {
            captureOverlay.setVisible (true);
            addChildComponent (captureOverlay);
            // Brought to the front without taking keyboard focus; resized then places it over the
            // overlay's area.
            captureOverlay.toFront (false);
            resized();
        }
    }
    else
    {
        captureOverlay.setVisible (false);
        // Hiding removes it from the workspace, which stops resized from placing it.
        removeChildComponent (&captureOverlay);
    }

    captureOverlay.setCapturing (capturing);
    // Whether the host has played is taken from the play state at this call.
    captureOverlay.setHasPlayed (playHeadState.isPlaying());

    // While hidden, the state is kept but the busy bar is left alone.
    if (! captureOverlay.isVisible())
        return;

    if (playHeadState.isPlaying() && capturing)
        captureOverlay.showBusyBar (true);

    captureOverlay.repaint();

    // For example, when not capturing the busy bar is hidden; when playing and capturing it is
    // shown above and stays shown if the cover reports that the host has played.
    if (! (capturing && captureOverlay.getHasPlayed()))
        captureOverlay.showBusyBar (false);
}

TrackView* WorkspaceComponentNonAra::findTrackView (const juce::String& trackName) const
{
    const auto found = trackViews.find (trackName);
    return found != trackViews.end() ? found->second.get() : nullptr;
}

AudioTrackHeader* WorkspaceComponentNonAra::findTrackHeader (const juce::String& trackName) const
{
    const auto found = trackHeaders.find (trackName);
    return found != trackHeaders.end() ? found->second.get() : nullptr;
}

void WorkspaceComponentNonAra::resized()
{
    WorkspaceComponentBase::resized();

    // Only while the cover is a child of this workspace.
    if (captureOverlay.getParentComponent() == this)
        captureOverlay.setBounds (overlay.getBounds());
}

double WorkspaceComponentNonAra::getContentEndTime() const
{
    return latestEndTime (trackViews);
}

std::vector<juce::Component*> WorkspaceComponentNonAra::getTrackHeaders() const
{
    return headerComponents (trackHeaders);
}

void WorkspaceComponentNonAra::setWaveformColour (juce::Colour colour)
{
    // Only the rows take the colour; the track headers keep the colour they were made with.
    for (auto& [name, trackView] : trackViews)
        trackView->setColour (colour);
}
