#pragma once

#include "playback/capture/CaptureResult.h"
#include "plugin/globalstate/LambdaTimer.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include <memory>

class NonAraGlobalState;
class WorkspaceComponentNonAra;

/** The editor view outside ARA hosts: one capture track per plug-in instance. The user
    captures the audio that passes while the host plays; each capture becomes a clip of
    the edited track, whose notes are then analysed. Message thread only.
*/
class ZernoNonAraEditorView final : public ZernoEditorViewBase
{
public:
    /** The processor owns the global state; both outlive the view. */
    ZernoNonAraEditorView (juce::ValueTree uiState, NonAraGlobalState& globalState, ZernoPluginProcessor& processor);

    /** Ends a running capture first, so that closing the editor keeps what was captured. */
    ~ZernoNonAraEditorView() override;

    void restoreUiState() override;
    void selectEditingTrack (const juce::String& trackName) override;
    void applyColourSettings() override;
    void setCapturing (bool shouldCapture) override;
    NoteEditor* getNoteEditor() const override;

    WorkspaceComponentNonAra& getWorkspace() const noexcept { return *workspace; }

    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void layersChanged (bool hasLayers, bool hasShownLayers) override;
    void settingsChanged() override;

    /** A play start ends the hold on following that a new clip put in place. */
    void playStateChanged (bool playing) override;

private:
    void startCapture();
    void stopCapture();
    void watchForHostJump();
    void addCapturedClip (const CaptureResult& capture);
    void showNewClip (double startSeconds);
    void showCaptureButtonIdle();
    bool canAnalyseTrack (const juce::String& trackName) override;
    void enableContent (bool hasLayers);

    NonAraGlobalState& nonAraState;
    std::unique_ptr<WorkspaceComponentNonAra> workspace;
    bool followHeldForNewClip = false;

    // The capture's pass ends on the audio thread, which tells no one: asked while capturing.
    LambdaTimer hostJumpWatch { [this] { watchForHostJump(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZernoNonAraEditorView)
};
