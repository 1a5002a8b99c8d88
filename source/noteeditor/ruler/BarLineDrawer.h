#pragma once

#include "model/SongDataModel.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "plugin/processor/PlayHeadState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the song's bar grid over the workspace: a line at every bar start and, between
    them, the snap grid's lines in beat and subdivision strengths, thinned so that no two
    lines come closer than 12 pixels.

    Not a component: its owner calls drawBarLines from its own paint. Time maps to pixels
    exactly as in the bar ruler (the reference), so the lines continue the ruler's bars.
    Message thread only.
*/
class BarLineDrawer : public PlayHeadState::Listener,
                      public ViewModel::Listener,
                      public SongDataModel::Listener
{
public:
    /** drawTarget is painted into and repainted; reference is the bar ruler, whose width
        maps time to pixels and whose colours the lines take. All are borrowed. */
    BarLineDrawer (juce::Component* drawTarget, juce::Component* reference, ViewModel& viewModel,
                   PlayHeadState& playHeadState, SongDataModel& songModel);
    ~BarLineDrawer() override;

    /** Takes the three line strengths from the reference's bar-line colour. */
    void updateColours();

    /** Draws the grid into area, given in the draw target's coordinates. */
    void drawBarLines (juce::Graphics& g, juce::Rectangle<int> area) const;

    /** One vertical line of the grid: its centre in the draw target's coordinates. */
    struct Line
    {
        float x = 0.0f;
        juce::Colour colour;

        bool operator== (const Line&) const = default;
    };

    /** The lines that cover area, in drawing order: each bar line, then the lines inside
        the bar before it. None while the view has no length or the ruler no width. */
    std::vector<Line> getLines (juce::Rectangle<int> area) const;

    juce::Colour getBarColour() const noexcept { return barColour; }
    juce::Colour getBeatColour() const noexcept { return beatColour; }
    juce::Colour getSubdivisionColour() const noexcept { return subdivisionColour; }

    /** The closest two grid lines may come, in pixels. */
    static constexpr double minLineSpacing = 12.0;

private:
    void visibleTimeRangeChanged (juce::Range<double>) override;
    void repaintRequested() override;
    void songTimelineChanged() override;
    void songDataChanged() override;

    void repaintTarget();

    juce::Component* drawTarget;
    juce::Component* reference;
    ViewModel* viewModel;
    PlayHeadState* playHeadState;
    SongDataModel* songModel;

    juce::Colour barColour, beatColour, subdivisionColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarLineDrawer)
};
