/*
 * Checks PanDragHelper on a plain component row and a ViewModel. It covers which mouse presses
 * start a pan, how drags move the visible time range, and how that range is clamped to the song.
 * It also covers how every press holds and releases following, and which cursor hover and release
 * leave behind. HelperMouse forwards synthetic events the way an owning component's callbacks
 * would.
 */
#include "noteeditor/viewmodel/ViewModel.h"
#include "support/gui/SyntheticMouse.h"
#include "ui/widgets/PanDragHelper.h"

#include <gtest/gtest.h>

namespace
{
using Mods = juce::ModifierKeys;
using Mouse = testsupport::SyntheticMouse;

/** A 500-pixel row over a 100-second song showing [40, 50]: 50 pixels per second. */
struct PanDragHelperTest : public ::testing::Test
{
    PanDragHelperTest()
    {
        row.setSize (500, 40);
        viewModel.setTotalTimeRange ({ 0.0, 100.0 });
        viewModel.setVisibleTimeRange ({ 40.0, 50.0 });
    }

    juce::Component row;
    ViewModel viewModel { nullptr };
    // pan is declared after row and viewModel because members are built in declaration order and
    // pan takes references to both.
    PanDragHelper pan { row, viewModel };
    testsupport::SyntheticMouse mouse { row };
};

/** Sends the mouse's events to the helper, as its owner's callbacks would. */
struct HelperMouse
{
    PanDragHelper& pan;
    testsupport::SyntheticMouse& mouse;

    // The synthetic mouse records the press itself before the event goes to the helper, so later
    // drag and release events have a matching press behind them.
    void press (juce::Point<float> p, int flags) { mouse.press (p, flags); pan.mouseDown (mouse.makeEvent (p, Mods (flags))); }
    bool drag (juce::Point<float> p, int flags) { return pan.mouseDrag (mouse.makeEvent (p, Mods (flags))); }
    bool release (juce::Point<float> p, int flags) { return pan.mouseUp (mouse.makeEvent (p, Mods (flags))); }
};
} // namespace

TEST_F (PanDragHelperTest, PanGestureMovesTheVisibleRangeLikeAGrabbedSheet)
{
    HelperMouse m { pan, mouse };
    // The press at x = 250 is the anchor that later drag distances are measured from.
    m.press ({ 250, 10 }, Mods::leftButtonModifier | Mouse::pan);
    EXPECT_TRUE (pan.isDragging());
    EXPECT_EQ (viewModel.getFollowHoldCount(), 1);

    // 100 px to the right is 2 s back in time.
    EXPECT_TRUE (m.drag ({ 350, 10 }, Mods::leftButtonModifier | Mouse::pan));
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (38.0, 48.0));

    // Far past the song's start the range stops at 0, past its end at the end.
    m.drag ({ 2500, 10 }, Mods::leftButtonModifier | Mouse::pan);
    // Dragging 2250 px right would move back 45 s, to [-5, 5]. The range is clamped at 0 and keeps
    // its 10 s width.
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (0.0, 10.0));
    m.drag ({ -2500, 10 }, Mods::leftButtonModifier | Mouse::pan);
    // Dragging 2750 px left would move forward 55 s, to [95, 105]. The range is clamped to the
    // song's end at 100.
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (90.0, 100.0));

    EXPECT_TRUE (m.release ({ -2500, 10 }, Mods::leftButtonModifier | Mouse::pan));
    EXPECT_FALSE (pan.isDragging());
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
    EXPECT_EQ (row.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (PanDragHelperTest, WhichPressesPanAndHoldFollowing)
{
    struct Case
    {
        int mods;
        bool pans;
        int hold;
    };

    // Only the pan gesture or a left-plus-middle press pans, and alt cancels the gesture. Every
    // press, panning or not, holds following once until its release.
    const Case cases[] = {
        { Mods::leftButtonModifier | Mouse::pan, true, 1 },
        { Mods::leftButtonModifier | Mods::middleButtonModifier, true, 1 },
        { Mods::leftButtonModifier | Mouse::pan | Mods::altModifier, false, 1 },
        { Mods::leftButtonModifier | Mods::shiftModifier, false, 1 },
        { Mods::leftButtonModifier, false, 1 },
        { Mods::rightButtonModifier | Mouse::pan, false, 1 },
    };

    for (const auto& c : cases)
    {
        HelperMouse m { pan, mouse };
        m.press ({ 100, 10 }, c.mods);
        EXPECT_EQ (pan.isDragging(), c.pans) << c.mods;
        EXPECT_EQ (viewModel.getFollowHoldCount(), c.hold) << c.mods;
        EXPECT_EQ (m.drag ({ 150, 10 }, c.mods), c.pans) << c.mods;
        EXPECT_EQ (m.release ({ 150, 10 }, c.mods), c.pans) << c.mods;
        EXPECT_EQ (viewModel.getFollowHoldCount(), 0) << c.mods;
        // The range is reset after each case so a pan cannot carry over into the next one.
        viewModel.setVisibleTimeRange ({ 40.0, 50.0 });
    }

    // A release of a press that began elsewhere never drives the hold below 0.
    pan.mouseUp (mouse.makeEvent ({ 0, 0 }, Mods (Mods::leftButtonModifier)));
    EXPECT_EQ (viewModel.getFollowHoldCount(), 0);
}

TEST_F (PanDragHelperTest, HoverShowsTheHandOnlyWithThePanGesture)
{
    // mouseMove returns true and shows the dragging hand only for the bare pan gesture. With alt
    // added it returns false and restores the normal cursor.
    EXPECT_TRUE (pan.mouseMove (mouse.makeEvent ({ 10, 10 }, Mods (Mouse::pan))));
    EXPECT_EQ (row.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_FALSE (pan.mouseMove (mouse.makeEvent ({ 10, 10 }, Mods (Mouse::pan | Mods::altModifier))));
    EXPECT_EQ (row.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
