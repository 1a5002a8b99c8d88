#pragma once

#include "model/SongDataModel.h"
#include "noteeditor/markers/LoopCenterMarker.h"
#include "noteeditor/markers/LoopPointMarker.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"

/** The loop range on the bar ruler: a handle at each end and a bar between them. Dragging
    a handle moves that end (snapped to the song's grid unless shift is held), dragging the
    bar moves the whole loop, and a double-click switches looping. Every change goes to
    the play-head state; the markers lay themselves out again from the range it stores.

    A transparent container spanning the ruler's width; only its three markers catch the
    mouse. Message thread only.
*/
class LoopPointsMarker : public juce::Component,
                         public PlayHeadState::Listener,
                         public ViewModel::Listener,
                         public BaseMarker::LoopMarkerEventCallback
{
public:
    /** All three models are borrowed and must outlive the markers. */
    LoopPointsMarker (PlayHeadState& playHeadState, ViewModel& viewModel, SongDataModel& songModel, juce::Colour colour);
    ~LoopPointsMarker() override;

    void setVisible (bool shouldBeVisible) override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    /** Places the handles on the range's ends and the bar between them. */
    void layoutMarkers (PlayHeadState::LoopRange range);

    /** The time under a pixel of this container (0 while it has no width). */
    double timeAtX (double x) const;
    /** The pixel of a time (0 while the view has no length). */
    float xForTime (double seconds) const;

    LoopPointMarker& getStartMarker() noexcept { return startMarker; }
    LoopPointMarker& getEndMarker() noexcept { return endMarker; }
    LoopCenterMarker& getCentreMarker() noexcept { return centreMarker; }

    /** Width of a handle in pixels. */
    static constexpr int handleWidth = 13;

private:
    void loopRangeChanged (float start, float end) override;
    void loopStateChanged (bool) override;
    void visibleTimeRangeChanged (juce::Range<double>) override;
    void timeSelectionChanged (juce::Range<float>) override;

    void markerMouseDown (BaseMarker& marker, const juce::MouseEvent& event) override;
    void markerMouseDrag (BaseMarker& marker, const juce::MouseEvent& event) override;
    void markerMouseUp (BaseMarker& marker, const juce::MouseEvent& event) override;
    void markerDoubleClick (BaseMarker& marker, const juce::MouseEvent& event) override;

    void moveMarker (BaseMarker& marker, const juce::MouseEvent& event, bool snappingWanted);
    juce::Range<float> currentLoopRange() const;

    PlayHeadState& playHeadState;
    ViewModel& viewModel;
    SongDataModel& songModel;
    juce::Colour colour;

    LoopPointMarker startMarker { colour, *this };
    LoopCenterMarker centreMarker { colour, *this };
    LoopPointMarker endMarker { colour, *this };

    juce::Range<float> workingRange;
    double pressTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPointsMarker)
};
