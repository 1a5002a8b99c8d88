#pragma once

#include "model/SongDataModel.h"
#include "noteeditor/ruler/BarLineDrawer.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The transparent layer over the workspace's ruler, waveform row and note editor: the
    bar and beat lines, the time selection, the shading outside the loop with its two
    loop lines, and the playhead line. It takes no mouse clicks, so everything under it
    stays usable. Message thread only.
*/
class EditorOverlayComponent : public juce::Component,
                               public ViewModel::Listener,
                               public PlayHeadState::Listener
{
public:
    /** The playhead line, drawn from under the ruler to the bottom. */
    class PlayheadMarkerComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    /** All borrowed; the bar ruler maps time to pixels for the bar lines and gives them
        their colours. */
    EditorOverlayComponent (PlayHeadState& playHeadState, ViewModel& viewModel, SongDataModel& songModel,
                            juce::Component& barRuler);
    ~EditorOverlayComponent() override;

    /** Shows the playhead line at a time on the visible range. */
    void setPlayheadTime (double seconds);

    const PlayheadMarkerComponent& getPlayheadMarker() const noexcept { return playheadMarker; }
    juce::Range<float> getTimeSelection() const noexcept { return timeSelection; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // ViewModel::Listener
    void visibleTimeRangeChanged (juce::Range<double>) override;
    void timeSelectionChanged (juce::Range<float> range) override;
    void hostSelectionChanged (juce::Range<float>) override;

    // PlayHeadState::Listener
    void loopStateChanged (bool) override;
    void loopRangeChanged (float, float) override;

    /** The height of the ruler row that the bar lines and the playhead line leave free. */
    static constexpr int rulerHeight = 34;

private:
    void paintTimeSelection (juce::Graphics& g, float pixelsPerSecond) const;
    void paintLoop (juce::Graphics& g, float pixelsPerSecond, float visibleStartX) const;

    PlayHeadState& playHeadState;
    ViewModel& viewModel;
    BarLineDrawer barLineDrawer;
    PlayheadMarkerComponent playheadMarker;
    juce::Range<float> timeSelection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorOverlayComponent)
};
