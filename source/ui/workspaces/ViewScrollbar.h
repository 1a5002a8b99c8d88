#pragma once

#include "noteeditor/viewmodel/ViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A scroll bar kept in step with one axis of a view model: horizontal for the time
    axis (seconds), vertical for the note axis (rows). A drag writes the view model,
    whose listeners follow; a press holds playhead following until the release.
    Always shown. Message thread.
*/
class ViewScrollbar : public juce::ScrollBar,
                      private juce::ScrollBar::Listener,
                      private ViewModel::Listener
{
public:
    ViewScrollbar (ViewModel&, bool isVertical);
    ~ViewScrollbar() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    void visibleTimeRangeChanged (juce::Range<double>) override;
    void totalTimeRangeChanged (juce::Range<double>) override;
    void noteSpanChanged (double) override;
    void visibleNoteRangeChanged (juce::Range<double>) override;

    ViewModel& viewModel;
    const bool vertical;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewScrollbar)
};
