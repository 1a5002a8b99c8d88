/*
 * Tests the scrollbars that mirror the view model's visible time and note ranges, plus the variant
 * that adds a zoom slider. The constructor's bool chooses the axis: false follows the time range
 * within the total timeline, true follows the note range within 0 and the note span. Updates flow
 * both ways: setting the view model moves the thumb, and moving the thumb with a synchronous
 * notification writes the view model. Pressing a bar also holds the view model's following until
 * the release.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/viewmodel/ViewModel.h"
#include "support/MessageLoop.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/workspaces/ViewScrollbarWithZoom.h"

#include <gtest/gtest.h>

namespace
{
class ViewScrollbarTest : public ::testing::Test
{
protected:
    // The timeline is 100 s with 10–20 s in view, and the notes span 792 with 100–300 in view, so
    // each thumb starts part way along its bar.
    ViewScrollbarTest()
    {
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 10.0, 20.0 });
        viewModel.setNoteSpan (792.0);
        viewModel.setVisibleNoteRange ({ 100.0, 300.0 });
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    // The view model is given no play head, so no transport takes part.
    ViewModel viewModel { nullptr };
};

TEST_F (ViewScrollbarTest, FollowsTheViewModelOnBothAxes)
{
    ViewScrollbar time (viewModel, false);
    ViewScrollbar notes (viewModel, true);
    // The bar does not auto-hide, so it stays even when its thumb would fill the whole track.
    EXPECT_FALSE (time.autoHides());
    EXPECT_EQ (time.getRangeLimit(), juce::Range<double> (0.0, 100.0));
    EXPECT_EQ (time.getCurrentRange(), juce::Range<double> (10.0, 20.0));
    EXPECT_EQ (notes.getRangeLimit(), juce::Range<double> (0.0, 792.0));
    EXPECT_EQ (notes.getCurrentRange(), juce::Range<double> (100.0, 300.0));

    viewModel.setVisibleTimeRange ({ 40.0, 60.0 });
    viewModel.setNoteSpan (-5.0);
    EXPECT_EQ (time.getCurrentRange(), juce::Range<double> (40.0, 60.0));
    EXPECT_EQ (notes.getRangeLimit(), juce::Range<double> (0.0, 0.0)) << "a negative span is held at 0";

    // An empty timeline collapses the limits; the bar stays.
    viewModel.setTotalTimeRange ({ 0.0, 0.0 });
    EXPECT_TRUE (time.getRangeLimit().isEmpty());
    EXPECT_FALSE (time.autoHides());
    // Runs queued messages while both bars still exist.
    support::pumpMessagesFor (30);
}

TEST_F (ViewScrollbarTest, AViewSetBeforeItsTimelineGetsItsThumbWhenTheTimelineComes)
{
    // As a restored project: the view first, the clips' timeline after it.
    ViewModel restored { nullptr };

    // Each pass builds a new bar on the same model and checks a view at the timeline's start and
    // one inside it.
    for (const auto start : { 0.0, 5.0 })
    {
        ViewScrollbar time (restored, false);
        // The timeline is collapsed first, so the visible range is set while there is no length to
        // fit it into.
        restored.setTotalTimeRange ({ 0.0, 0.0 });
        restored.setVisibleTimeRange ({ start, start + 20.0 });
        restored.setTotalTimeRange ({ 0.0, 60.0 });
        EXPECT_EQ (time.getCurrentRange(), juce::Range<double> (start, start + 20.0)) << start;
        EXPECT_EQ (time.getRangeLimit(), juce::Range<double> (0.0, 60.0));

        support::pumpMessagesFor (30);
        // After the pending messages run, the model still holds the range it was given: nothing
        // clamped it while the timeline was empty.
        EXPECT_EQ (restored.getVisibleTimeRange(), juce::Range<double> (start, start + 20.0)) << start << ": the view stays";
    }
}

TEST_F (ViewScrollbarTest, DraggingWritesTheViewModel)
{
    ViewScrollbar time (viewModel, false);
    ViewScrollbar notes (viewModel, true);

    // Only the start moves; the 10-second length is kept, giving 50 to 60.
    time.setCurrentRangeStart (50.0, juce::sendNotificationSync);
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (50.0, 60.0));

    // Past the bottom: the length stays and the range stops at the span.
    notes.setCurrentRangeStart (700.0, juce::sendNotificationSync);
    // 700 plus the 200 length would end at 900, past the 792 span, so the range is moved back to
    // 592–792.
    EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (592.0, 792.0));

    // A visible range longer than the span starts at 0.
    viewModel.setVisibleNoteRange ({ 10.0, 1000.0 });
    // The limits are widened so the scrollbar does not trim the 990-long thumb itself before it
    // reaches the model.
    notes.setRangeLimits (0.0, 2000.0, juce::dontSendNotification);
    // setCurrentRange takes a start and a size, here 20 and 990. The model keeps the 990 length
    // and, since that exceeds the span, starts it at 0.
    notes.setCurrentRange (20.0, 990.0, juce::sendNotificationSync);
    EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (0.0, 990.0));
}

TEST_F (ViewScrollbarTest, APressHoldsFollowingUntilTheRelease)
{
    ViewScrollbar time (viewModel, false);
    ViewScrollbar notes (viewModel, true);
    time.setBounds (0, 0, 300, 14);

    testsupport::SyntheticMouse onTime (time), onNotes (notes);
    onTime.press ({ 50.0f, 7.0f });
    onNotes.press ({ 5.0f, 5.0f });
    // Each pressed bar adds one hold, counted across both axes.
    EXPECT_EQ (viewModel.getFollowHoldCount(), 2);
    onTime.release();
    onNotes.release();
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
    onNotes.release();
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0) << "never below 0";
}

TEST_F (ViewScrollbarTest, ZoomSliderShowsOnLongBarsAndZoomsTheTimeAxis)
{
    struct Case
    {
        bool vertical;
        int width, height;
        bool sliderShown;
        juce::Rectangle<int> slider, bar;
    };

    // A horizontal bar 94 columns long or less has no slider; from 95 the slider takes the right
    // end and the bar keeps the rest. The bar is inset by 2 across its thickness (10 of 14), while
    // the slider overhangs by 2 on each side (18). Vertical bars mirror this, with the slider at
    // the bottom.
    const Case cases[] = {
        { false, 94, 14, false, {}, { 0, 2, 94, 10 } },
        { false, 95, 14, true, { 66, -2, 29, 18 }, { 0, 2, 66, 10 } },
        { false, 400, 14, true, { 330, -2, 70, 18 }, { 0, 2, 330, 10 } },
        { true, 14, 400, true, { -2, 330, 18, 70 }, { 2, 0, 10, 330 } },
        { true, 14, 60, false, {}, { 2, 0, 10, 60 } },
    };

    for (const auto& c : cases)
    {
        ViewScrollbarWithZoom bar (viewModel, c.vertical, 0.1);
        bar.setSize (c.width, c.height);
        EXPECT_EQ (bar.getZoomSlider().isVisible(), c.sliderShown) << c.width << " x " << c.height;
        if (c.sliderShown)
        {
            EXPECT_EQ (bar.getZoomSlider().getBounds(), c.slider) << c.width << " x " << c.height;
        }
        EXPECT_EQ (bar.getScrollBar().getBounds(), c.bar) << c.width << " x " << c.height;
    }

    ViewScrollbarWithZoom time (viewModel, false, 0.1);
    auto& slider = time.getZoomSlider();
    // The time slider runs from 0.003 to 1 whatever the third argument is; the vertical slider's
    // minimum is that argument, 0.1.
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.003);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    // The slider is reversed: its left end maps to the largest value, the whole timeline.
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (0.0), 1.0) << "the left end shows everything";
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (slider.getTooltip(), "Zoom in/out");

    slider.setValue (0.4, juce::dontSendNotification);
    // A value set without notification, as when the editor syncs the slider, leaves the view
    // untouched.
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (10.0, 20.0)) << "set by the editor: no change";

    slider.setValue (0.5, juce::sendNotificationSync);
    // The value is the share of the timeline in view: 0.5 of 100 s gives 50 s.
    EXPECT_DOUBLE_EQ (viewModel.getVisibleTimeRange().getLength(), 50.0);

    slider.setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (0.0, 100.0)) << "a reset shows the whole timeline";

    ViewScrollbarWithZoom notes (viewModel, true, 0.1);
    EXPECT_DOUBLE_EQ (notes.getZoomSlider().getMinimum(), 0.1);
    const auto before = viewModel.getVisibleNoteRange();
    notes.getZoomSlider().setValue (0.4, juce::sendNotificationSync);
    EXPECT_EQ (viewModel.getVisibleNoteRange(), before) << "the note editor binds the vertical slider";

    time.setSize (400, 14);
    // Sized here because this bar has no size yet; 400 columns is long enough for the slider to
    // appear in the snapshot.
    noteeditortest::writeSnapshot (noteeditortest::paintToImage (time), "view-scrollbar-with-zoom");
}
} // namespace
