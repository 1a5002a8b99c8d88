#pragma once

#include "platform/ara/ARADocument.h"
#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARARegionSequence.h"
#include "ui/headers/AudioTrackHeaderAra.h"
#include "ui/timeline/RegionSequenceView.h"
#include "ui/workspaces/WorkspaceComponentBase.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class WaveformCache;
class ZernoEditorViewBase;

/** The working area of the ARA editor view. It shows one host track at a time: the
    first region sequence of the document, in document order, whose name is the edited
    track's, as a waveform row with its header above the note editor. It follows the
    host's document (sequences added, removed, reordered or hidden), rebuilding only
    while the host is not editing it. Message thread only.
*/
class WorkspaceComponent : public WorkspaceComponentBase,
                           public ara::ARADocumentListener,
                           public ara::ARAEditorView::Listener
{
public:
    /** Everything is borrowed from the editor view and must outlive the workspace. */
    WorkspaceComponent (ara::ARAEditorView& editorView, ara::ARADocument& document, PlayHeadState& playHeadState,
                        ViewModel& viewModel, PitchModel& pitchModel, SongDataModel& songModel, AppSettings& settings,
                        WaveformCache& waveformCache, juce::ApplicationCommandManager& commandManager,
                        juce::UndoManager& undoManager, juce::MidiKeyboardState& keyboardState);
    ~WorkspaceComponent() override;

    /** Shows the named track; a non-empty region key (the source key of the region selected
        in the host) makes that region's note layer the active one. */
    void setEditingTrack (const juce::String& trackName, const juce::String& regionKey);
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }

    /** The editor view whose processor's host play head gives the play position in place
        of the play-head state (Pro Tools); null for none. */
    void setHostPositionSource (ZernoEditorViewBase* view) noexcept { hostPositionSource = view; }

    /** Shows the edited track's region sequence anew, unless that is done already or the
        host is editing the document (its end of editing calls this again). */
    void rebuildTracks();

    /** The shown sequence, its row and its header; null when none is shown. */
    const ara::ARARegionSequence* getShownRegionSequence() const;
    RegionSequenceView* getRegionSequenceView() const;
    AudioTrackHeaderAra* getTrackHeader() const;

    // ara::ARADocumentListener
    void didEndEditing (ara::ARADocument*) override;
    void didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void didReorderRegionSequencesInDocument (ara::ARADocument*) override;
    void willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence* sequence) override;

    // ara::ARAEditorView::Listener
    void onHideRegionSequences (const std::vector<ara::ARARegionSequence*>& sequences) override;

private:
    /** Ordered by the sequence's place in the document, then its identity. */
    using SequenceKey = std::pair<juce::int32, const ara::ARARegionSequence*>;

    double getPlayPosition() const override;
    double getContentEndTime() const override;
    std::vector<juce::Component*> getTrackHeaders() const override;

    void addRegionSequence (ara::ARARegionSequence& sequence, juce::Colour defaultColour);
    void removeRegionSequence (ara::ARARegionSequence& sequence);
    void clearTracks();
    bool isHidden (const ara::ARARegionSequence& sequence) const;
    void rebuildAfterChange();

    ara::ARAEditorView& editorView;
    ara::ARADocument& document;
    WaveformCache& waveformCache;
    ZernoEditorViewBase* hostPositionSource = nullptr;

    juce::String editingTrack;
    std::vector<ara::ARARegionSequence*> hiddenSequences;
    bool tracksBuilt = false;
    const ara::ARARegionSequence* leavingSequence = nullptr;

    std::map<SequenceKey, std::unique_ptr<RegionSequenceView>> sequenceViews;
    std::map<SequenceKey, std::unique_ptr<AudioTrackHeaderAra>> trackHeaders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceComponent)
};
