/*
 * Checks a handle that shows a popup menu asynchronously and owns it. A chosen item's id reaches
 * the callback through the message loop. Closing, destroying or showing again through the same
 * handle dismisses the earlier menu without calling back. An empty menu shows nothing, and closing
 * the handle never touches other modal components. TearDown expects no modal component to remain.
 */
#include "platform/ScopedPopupMenu.h"

#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"
#include "support/gui/PopupMenuItems.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::PopupMenu twoItems()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Open");
    // False disables item 2, which lets the test check that a disabled item cannot be chosen.
    menu.addItem (2, "Close", false);
    return menu;
}

using testsupport::numModalComponents;

class ScopedPopupMenuGuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        support::pumpMessagesFor (20);
        EXPECT_EQ (numModalComponents(), 0) << "no menu is left behind";
    }
};

TEST_F (ScopedPopupMenuGuiTest, AChoiceReachesTheCallbackAndClosesTheMenu)
{
    std::optional<int> answer;
    ScopedPopupMenu menu;
    menu.show (twoItems(), {}, [&answer] (int result) { answer = result; });

    ASSERT_TRUE (menu.isShowing());
    ASSERT_NE (menu.getWindow(), nullptr);
    // While shown, the menu window is the component that holds modal focus.
    EXPECT_EQ (menu.getWindow(), juce::Component::getCurrentlyModalComponent());

    EXPECT_FALSE (testsupport::chooseMenuItem (*menu.getWindow(), "Close")) << "a disabled item cannot be chosen";
    ASSERT_TRUE (testsupport::chooseMenuItem (*menu.getWindow(), "Open"));

    ASSERT_TRUE (support::pumpMessagesUntil ([&answer] { return answer.has_value(); }));
    EXPECT_EQ (*answer, 1);
    EXPECT_FALSE (menu.isShowing());
}

TEST_F (ScopedPopupMenuGuiTest, ClosingDroppingOrReopeningTheHandleDismissesTheMenuUnanswered)
{
    int calls = 0;
    const auto count = [&calls] (int) { ++calls; };

    ScopedPopupMenu closed;
    closed.show (twoItems(), {}, count);
    juce::Component::SafePointer<juce::Component> closedWindow (closed.getWindow());
    ASSERT_NE (closedWindow, nullptr);
    closed.close();
    EXPECT_FALSE (closed.isShowing());
    // Close hides the window at once; the window is deleted only later, which the null check after
    // pumping shows.
    EXPECT_FALSE (closedWindow->isVisible()) << "gone from the screen at once";

    juce::Component::SafePointer<juce::Component> droppedWindow;
    {
        ScopedPopupMenu dropped;
        dropped.show (twoItems(), {}, count);
        droppedWindow = dropped.getWindow();
    }

    ScopedPopupMenu reopened;
    reopened.show (twoItems(), {}, count);
    juce::Component::SafePointer<juce::Component> firstWindow (reopened.getWindow());
    // A second show on the same handle dismisses the first menu, so only one menu stays modal.
    reopened.show (twoItems(), {}, count);
    EXPECT_EQ (numModalComponents(), 1) << "only the second menu is open";
    reopened.close();

    support::pumpMessagesFor (50);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (closedWindow, nullptr) << "the framework deleted the window";
    EXPECT_EQ (droppedWindow, nullptr);
    EXPECT_EQ (firstWindow, nullptr);
}

TEST_F (ScopedPopupMenuGuiTest, AnEmptyMenuShowsNothingAndLeavesOtherModalWindowsAlone)
{
    // This modal component is shown before the menu so the test can see that close on the handle
    // leaves other modal windows alone.
    juce::Component alert;
    alert.enterModalState (false);

    bool called = false;
    ScopedPopupMenu menu;
    menu.show (juce::PopupMenu(), {}, [&called] (int) { called = true; });

    EXPECT_FALSE (menu.isShowing());
    // The only modal component is the alert, because an empty menu never opens.
    EXPECT_EQ (numModalComponents(), 1);
    menu.close();
    EXPECT_TRUE (alert.isCurrentlyModal()) << "the handle only ever closes its own menu";
    EXPECT_FALSE (called);

    // Leaving modal state here keeps TearDown's count at zero.
    alert.exitModalState (0);
}

} // namespace
