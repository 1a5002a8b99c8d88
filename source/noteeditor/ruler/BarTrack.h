#pragma once

#include "model/SongDataModel.h"
#include "noteeditor/markers/LoopPointsMarker.h"
#include "noteeditor/markers/PlayheadMarker.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"
#include "ui/widgets/PanDragHelper.h"

/** The bar ruler above the note editor: bar numbers and lines, beat ticks, the playhead
    marker and, while looping, the loop markers. A click or drag asks the host to move its
    play position there; with loop editing on, a drag in the upper strip marks a span that
    becomes the host's loop range on release.

    Keeps no model data: the visible range comes from the view model, bars and beats from
    the song model, transport from the play-head state. Message thread only.
*/
class BarTrack : public juce::Component,
                 public ViewModel::Listener,
                 public PlayHeadState::Listener,
                 public SongDataModel::Listener
{
public:
    /** The models are borrowed and must outlive the ruler; loopEditing lets the upper strip
        create the host's loop range. */
    BarTrack (PlayHeadState& playHeadState, ViewModel& viewModel, SongDataModel& songModel, bool loopEditing);
    ~BarTrack() override;

    /** Asks the host to move its play position to a time (snapped to the grid when asked),
        never before 0. The markers follow the host, not this call. */
    void movePlayPosition (double seconds, bool snap);

    /** The time under a pixel of the ruler (0 while it has no width). */
    double timeAtX (double x) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    LoopPointsMarker& getLoopMarkers() noexcept { return loopMarkers; }
    int getLoopStripHeight() const noexcept { return loopStripHeight; }
    juce::Range<int> getLoopStripRows() const noexcept { return loopStripRows; }
    bool isSelecting() const noexcept { return selecting; }

    /** Moved by the workspaces' timers. */
    PlayheadMarker playheadMarker;

    /** Receives the ruler's wheel events; the workspaces set it to their note editor. */
    juce::Component* wheelTarget = nullptr;

    /** Off when the host cannot take a loop range from the editor. */
    bool loopDragEnabled = true;

    /** Narrowest span, in pixels, that a strip drag turns into a loop. */
    static constexpr int minLoopPixels = 30;

private:
    void visibleTimeRangeChanged (juce::Range<double>) override;
    void timeSelectionChanged (juce::Range<float> range) override;
    void playStateChanged (bool) override {}
    void loopStateChanged (bool looping) override;
    void songTimelineChanged() override;

    bool isInLoopStrip (int y) const noexcept;
    void clearTimeSelection();

    PlayHeadState& playHeadState;
    ViewModel& viewModel;
    SongDataModel& songModel;
    LoopPointsMarker loopMarkers;

    juce::Range<int> loopStripRows;
    juce::Range<float> selection;
    juce::Point<int> pressPosition;
    int loopStripHeight = 10;
    bool selectionCancelled = false;
    bool selecting = false;
    const bool loopEditing;
    PanDragHelper panDrag { *this, viewModel };
    juce::MouseCursor loopCursor;
    std::vector<BeatMarker> beats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarTrack)
};
