/*
 * Shows the ARA document's edited host track as one waveform row, with its header, above the note
 * editor, and keeps that row in step with the host's document. The constructor listens to the
 * document and the editor view, then builds. Every change of sequences, of hidden sequences or of
 * the edited track clears tracksBuilt and calls rebuildTracks. rebuildTracks does nothing while
 * the host edits the document, and didEndEditing calls it again afterwards. The base class's timer
 * moves the playheads, with the play position taken from a host processor when one is set.
 */
#include "ui/workspaces/WorkspaceComponent.h"

#include "platform/ara/DocumentController.h"
#include "plugin/processor/HostPlayPosition.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditorViewBase.h"
#include "ui/workspaces/AraTrackNames.h"

#include <algorithm>

// True tells the ruler and the note editor that they run in ARA mode, and the strip is the plain
// WaveformsView.
WorkspaceComponent::WorkspaceComponent (ara::ARAEditorView& view, ara::ARADocument& araDocument, PlayHeadState& playHead,
                                        ViewModel& model, PitchModel& pitches, SongDataModel& songModel,
                                        AppSettings& settingsToUse, WaveformCache& cache,
                                        juce::ApplicationCommandManager& commandManager, juce::UndoManager& undoManager,
                                        juce::MidiKeyboardState& keyboardState)
    : WorkspaceComponentBase (playHead, model, pitches, songModel, settingsToUse, commandManager, undoManager, keyboardState,
                              true, std::make_unique<WaveformsView>()),
      editorView (view),
      document (araDocument),
      waveformCache (cache)
{
    document.addListener (this);
    editorView.addListener (this);

    // editingTrack is still empty here, so no row is added, but the time range is set, unless the
    // host is editing.
    tracksBuilt = false;
    rebuildTracks();

    // This replaces whatever visible range updateTimeRange chose above; for example, a selection
    // starting at 2 s and lasting 3 s shows 2 to 5 s, and with no selection 0 to 4 s is shown.
    if (const auto* range = editorView.getViewSelection().getTimeRange())
        viewModel.setVisibleTimeRange ({ range->start, range->start + range->duration });
    else
        viewModel.setVisibleTimeRange ({ 0.0, 4.0 });

    startTimer (timerIntervalMs);
}

WorkspaceComponent::~WorkspaceComponent()
{
    // The timer and both listeners go before the rows, so no callback reaches a row while it is
    // destroyed.
    stopTimer();
    editorView.removeListener (this);
    document.removeListener (this);
    clearTracks();
}

void WorkspaceComponent::setEditingTrack (const juce::String& trackName, const juce::String& regionKey)
{
    if (trackName != editingTrack)
    {
        editingTrack = trackName;
        // Cleared so that the rebuild is not skipped as already done.
        tracksBuilt = false;
        rebuildTracks();
        noteEditorHeader.setEditingTrack (trackName);
        noteEditor.setEditingTrack (trackName);
    }

    // The layer is activated even when the track is unchanged.
    if (regionKey.isNotEmpty())
        noteEditor.activateSourceLayer (regionKey);
}

//==============================================================================
void WorkspaceComponent::rebuildTracks()
{
    // tracksBuilt stays false when the host is editing, so the call from didEndEditing goes ahead.
    if (tracksBuilt || document.getDocumentController()->isHostEditingDocument())
        return;

    clearTracks();

    // The names the view's track list gives, so that a sequence listed as "Track N" is found.
    const auto shown = AraTrackNames::shownSequences (document, hiddenSequences);
    // names is indexed in step with shown.
    const auto names = AraTrackNames::names (shown);

    // An empty editingTrack matches nothing. The sequence being removed is skipped, and
    // addRegionSequence takes only the first match, because it refuses a second row. Light grey is
    // used only when the sequence has no colour.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != leavingSequence && editingTrack.isNotEmpty() && editingTrack == names[(int) i])
            addRegionSequence (*shown[i], juce::Colour (0xffd3d3d3));

    // The total time range follows the end of the new row, or 0 when there is none.
    updateTimeRange();
    tracksBuilt = true;
}

void WorkspaceComponent::addRegionSequence (ara::ARARegionSequence& sequence, juce::Colour defaultColour)
{
    // Hidden sequences get no row, and no row is added while one is already shown.
    if (isHidden (sequence) || ! sequenceViews.empty())
        return;

    const auto colour = sequence.getColor().has_value() ? sequence.getColor()->toColour() : defaultColour;
    // Keyed by document order first, so the map's first entry is the earliest sequence.
    const SequenceKey key { sequence.getOrderIndex(), &sequence };

    auto& view = sequenceViews[key];
    view = std::make_unique<RegionSequenceView> (editorView, viewModel, sequence, colour, waveformCache);
    // A change from the row reaches changeListenerCallback, which recomputes the time range.
    view->addChangeListener (this);
    // The row lives in the strip; the header sits in the workspace itself, where the base class's
    // resized places it.
    waveformsView->addAndMakeVisible (*view);

    auto& header = trackHeaders[key];
    header = std::make_unique<AudioTrackHeaderAra> (pitchModel, sequence);
    addAndMakeVisible (*header);
}

void WorkspaceComponent::removeRegionSequence (ara::ARARegionSequence& sequence)
{
    // Looked up by identity: the host may have moved the sequence since its row was made,
    // and a row left behind would outlive its sequence.
    const auto found = std::find_if (sequenceViews.begin(), sequenceViews.end(),
                                     [&sequence] (const auto& entry) { return entry.first.second == &sequence; });

    if (found != sequenceViews.end())
    {
        waveformsView->removeChildComponent (found->second.get());
        sequenceViews.erase (found);
    }

    // A later sequence at the same address is not the hidden one.
    hiddenSequences.erase (std::remove (hiddenSequences.begin(), hiddenSequences.end(), &sequence), hiddenSequences.end());

    // Outside a host edit the rebuild runs at once, while the sequence is still listed.
    const juce::ScopedValueSetter<const ara::ARARegionSequence*> leaving (leavingSequence, &sequence);
    // The setter puts leavingSequence back to null when this function returns, so a rebuild that
    // is deferred to didEndEditing no longer skips the sequence.
    rebuildAfterChange();
}

void WorkspaceComponent::clearTracks()
{
    // Children are detached from their parents before the maps destroy them.
    for (auto& entry : sequenceViews)
        waveformsView->removeChildComponent (entry.second.get());

    for (auto& entry : trackHeaders)
        removeChildComponent (entry.second.get());

    sequenceViews.clear();
    trackHeaders.clear();
}

bool WorkspaceComponent::isHidden (const ara::ARARegionSequence& sequence) const
{
    return std::find (hiddenSequences.begin(), hiddenSequences.end(), &sequence) != hiddenSequences.end();
}

void WorkspaceComponent::rebuildAfterChange()
{
    tracksBuilt = false;
    rebuildTracks();
}

const ara::ARARegionSequence* WorkspaceComponent::getShownRegionSequence() const
{
    // The first entry in key order, that is, the lowest order index.
    return sequenceViews.empty() ? nullptr : sequenceViews.begin()->first.second;
}

RegionSequenceView* WorkspaceComponent::getRegionSequenceView() const
{
    return sequenceViews.empty() ? nullptr : sequenceViews.begin()->second.get();
}

AudioTrackHeaderAra* WorkspaceComponent::getTrackHeader() const
{
    return trackHeaders.empty() ? nullptr : trackHeaders.begin()->second.get();
}

//==============================================================================
double WorkspaceComponent::getPlayPosition() const
{
    // The processor's position is narrowed to float precision before it is returned.
    if (hostPositionSource != nullptr)
        return (double) (float) getHostCurrentPositionSeconds (hostPositionSource->getProcessor());

    return WorkspaceComponentBase::getPlayPosition();
}

double WorkspaceComponent::getContentEndTime() const
{
    return latestEndTime (sequenceViews);
}

std::vector<juce::Component*> WorkspaceComponent::getTrackHeaders() const
{
    return headerComponents (trackHeaders);
}

//==============================================================================
void WorkspaceComponent::didEndEditing (ara::ARADocument*)
{
    // The time range is refreshed even when the rebuild is skipped as already done.
    rebuildTracks();
    updateTimeRange();
}

void WorkspaceComponent::didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*)
{
    // A new or moved sequence can change which sequence bears the edited track's name.
    rebuildAfterChange();
}

void WorkspaceComponent::didReorderRegionSequencesInDocument (ara::ARADocument*)
{
    rebuildAfterChange();
}

void WorkspaceComponent::willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence* sequence)
{
    // A null sequence is ignored.
    if (sequence != nullptr)
        removeRegionSequence (*sequence);
}

void WorkspaceComponent::onHideRegionSequences (const std::vector<ara::ARARegionSequence*>& sequences)
{
    // Nothing was hidden and nothing is to be hidden, so there is nothing to rebuild; otherwise
    // the list is replaced as a whole, not merged.
    if (hiddenSequences.empty() && sequences.empty())
        return;

    hiddenSequences = sequences;
    rebuildAfterChange();
}
