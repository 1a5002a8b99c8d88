#pragma once

#include "ui/headers/AudioTrackHeader.h"
#include "ui/timeline/TrackView.h"
#include "ui/workspaces/CaptureAudioOverlay.h"
#include "ui/workspaces/WorkspaceComponentBase.h"

#include <map>
#include <memory>
#include <vector>

class ClipThumbnailCache;
class NonAraGlobalState;

/** The working area of the non-ARA editor view, where the plug-in captures the audio
    that passes through it: the ARA workspace's ruler, note editor, overlay and scroll
    bars, with a row of the edited track's captured clips in place of a host track, and a
    cover with the capture's instructions and state while the user captures.
    Message thread only.
*/
class WorkspaceComponentNonAra : public WorkspaceComponentBase,
                                 public PitchModel::Listener
{
public:
    /** Everything is borrowed from the editor view and must outlive the workspace. */
    WorkspaceComponentNonAra (PlayHeadState& playHeadState, ViewModel& viewModel, PitchModel& pitchModel,
                              SongDataModel& songModel, AppSettings& settings, ClipThumbnailCache& thumbnailCache,
                              NonAraGlobalState& globalState, juce::ApplicationCommandManager& commandManager,
                              juce::UndoManager& undoManager, juce::MidiKeyboardState& keyboardState);
    ~WorkspaceComponentNonAra() override;

    /** Shows the named track. With an empty source key the track's clips are announced
        again from the document's clip list; otherwise that clip's note layer becomes the
        active one. */
    void setEditingTrack (const juce::String& trackName, const juce::String& sourceKey);
    const juce::String& getEditingTrack() const noexcept { return editingTrack; }

    /** Makes the track's clip row and header, once per name. */
    void addTrack (const juce::String& trackName);

    /** Shows or hides the capture cover and sets its state: capturing or only asking to
        capture, and whether the host plays already. */
    void showCaptureOverlay (bool visible, bool capturing);

    TrackView* findTrackView (const juce::String& trackName) const;
    AudioTrackHeader* findTrackHeader (const juce::String& trackName) const;
    CaptureAudioOverlay& getCaptureOverlay() noexcept { return captureOverlay; }
    bool isCaptureOverlayShown() const noexcept { return captureOverlay.isVisible(); }

    /** The clips' colour for every track row (the waveform colour setting). */
    void setWaveformColour (juce::Colour colour);

    void resized() override;

    // PitchModel::Listener
    void layerAdded (const juce::String& group, const juce::String& source, double start, double end) override;
    void layerNotesChanged (const juce::String& layerKey, bool showMidi, bool showNotes) override;

private:
    double getContentEndTime() const override;
    std::vector<juce::Component*> getTrackHeaders() const override;

    ClipThumbnailCache& thumbnailCache;
    NonAraGlobalState& globalState;
    CaptureAudioOverlay captureOverlay;
    juce::String editingTrack;

    std::map<juce::String, std::unique_ptr<TrackView>> trackViews;
    std::map<juce::String, std::unique_ptr<AudioTrackHeader>> trackHeaders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceComponentNonAra)
};
