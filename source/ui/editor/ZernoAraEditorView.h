#pragma once

#include "platform/ara/ARAEditorView.h"
#include "platform/ara/ARAListeners.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include <memory>
#include <vector>

class SongDataModelAra;
class WorkspaceComponent;
class ZernoDocumentController;

/** The editor view in ARA hosts. Its tracks are the host document's region sequences;
    it follows the host's selection, its hiding of sequences and its musical contexts,
    tells the host when the user edited a region's notes, and restores its UI state with
    defaults from the host's selection. Message thread only.
*/
class ZernoAraEditorView final : public ZernoEditorViewBase,
                                 public ara::ARAMusicalContextListener,
                                 public ara::ARADocumentListener,
                                 public ara::ARAEditorView::Listener
{
public:
    /** The controller, the host's editor view of its document and the processor outlive
        the view. */
    ZernoAraEditorView (juce::ValueTree uiState, ZernoDocumentController& documentController,
                        ara::ARAEditorView& araEditorView, ZernoPluginProcessor& processor);
    ~ZernoAraEditorView() override;

    void restoreUiState() override;
    void selectEditingTrack (const juce::String& trackName) override;
    void setFollowDawSelection (bool shouldFollow, bool applyNow) override;
    NoteEditor* getNoteEditor() const override;

    /** Rebuilds the track names and refills the track selector; with select set, the
        first track is edited when none is. Skipped while the host edits the document. */
    void refreshTrackList (bool selectTrack);

    /** The context the song model and the bar ruler follow; none is allowed. */
    void setMusicalContext (ara::ARAMusicalContext* context);
    ara::ARAMusicalContext* getMusicalContext() const noexcept { return musicalContext; }

    /** Edits the track of the selection's first region sequence or playback region and
        activates the region's layer; false when the selection names no track. */
    bool followHostSelection (const ara::ARAViewSelection& selection);

    /** The first shown region sequence going by the edited track's name, or null. */
    ara::ARARegionSequence* findEditingRegionSequence() const;

    /** The names the track selector lists, in list order. */
    juce::StringArray getTrackNames() const;

    WorkspaceComponent& getWorkspace() const noexcept { return *workspace; }

    void resized() override;

    // ara::ARAEditorView::Listener
    void onNewSelection (const ara::ARAViewSelection& selection) override;
    void onHideRegionSequences (const std::vector<ara::ARARegionSequence*>& sequences) override;

    // ara::ARADocumentListener
    void didEndEditing (ara::ARADocument*) override;
    void didAddMusicalContextToDocument (ara::ARADocument*, ara::ARAMusicalContext* context) override;
    void didAddRegionSequenceToDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void willRemoveRegionSequenceFromDocument (ara::ARADocument*, ara::ARARegionSequence*) override;
    void didReorderRegionSequencesInDocument (ara::ARADocument*) override;

    // ara::ARAMusicalContextListener
    void willDestroyMusicalContext (ara::ARAMusicalContext* context) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void layersChanged (bool hasLayers, bool hasShownLayers) override;
    void trackClicked (const juce::String& trackName) override;
    void settingsChanged() override;

private:
    bool isActiveEditor() const;
    ara::ARAMusicalContext* firstMusicalContext() const;

    ZernoDocumentController& controller;
    ara::ARAEditorView& araEditorView;
    ara::ARADocument& document;
    SongDataModelAra& songModelAra;
    ara::ARAMusicalContext* musicalContext = nullptr;
    std::vector<ara::ARARegionSequence*> hiddenSequences;
    std::unique_ptr<WorkspaceComponent> workspace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoAraEditorView)
};
