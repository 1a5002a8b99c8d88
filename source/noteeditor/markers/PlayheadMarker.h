#pragma once

#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BarTrack;

/** The playhead's handle in the bar ruler: a downward-pointing pentagon placed by its
    transform at the play position. Dragging it scrubs the host's play position.
    Message thread only.
*/
class PlayheadMarker : public juce::Component,
                       public ViewModel::Listener
{
public:
    /** All borrowed; the ruler owns the marker. */
    PlayheadMarker (PlayHeadState& playHeadState, ViewModel& viewModel, BarTrack& owner);
    ~PlayheadMarker() override;

    /** Moves the marker to a time; called by the workspaces' timers with the play position. */
    void setPlayheadTime (double seconds);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    const juce::Path& getShape() const noexcept { return shape; }

private:
    void visibleTimeRangeChanged (juce::Range<double>) override;

    PlayHeadState& playHeadState;
    ViewModel& viewModel;
    BarTrack& owner;
    juce::Path shape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadMarker)
};
