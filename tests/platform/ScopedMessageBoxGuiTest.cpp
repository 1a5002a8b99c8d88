/*
 * Checks a handle that shows an asynchronous message box and owns it. The answer reaches a
 * callback through the message loop. Closing the handle, letting it go out of scope or assigning
 * over it dismisses the box without calling back. TearDown pumps briefly and expects no modal
 * component to be left.
 */
#include "platform/ScopedMessageBox.h"

#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
juce::MessageBoxOptions yesNoQuestion()
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::QuestionIcon)
        .withTitle ("Replace the notes?")
        .withMessage ("Your edits will be lost.")
        .withButton ("Yes")
        .withButton ("No");
}

// Only direct children of the window are searched, matching by button text; returns nullptr when
// no button matches.
juce::Button* findButton (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

using testsupport::numModalComponents;

class ScopedMessageBoxGuiTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        support::pumpMessagesFor (20);
        EXPECT_EQ (numModalComponents(), 0) << "no box is left behind";
    }
};

TEST_F (ScopedMessageBoxGuiTest, AnAnswerReachesTheCallbackAndClosesTheBox)
{
    // The tests expect Yes, the first button added, to give 1 and No to give 0.
    for (const auto& [buttonText, expected] : { std::pair { "Yes", 1 }, std::pair { "No", 0 } })
    {
        std::optional<int> answer;
        auto box = ScopedMessageBox::show (yesNoQuestion(), [&answer] (int result) { answer = result; });

        ASSERT_TRUE (box.isShowing());
        ASSERT_NE (box.getWindow(), nullptr);
        EXPECT_TRUE (box.getWindow()->isCurrentlyModal());

        auto* button = findButton (*box.getWindow(), buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        button->triggerClick();

        // The callback runs from the message loop, not inside triggerClick, so the test pumps
        // until it has run.
        ASSERT_TRUE (support::pumpMessagesUntil ([&answer] { return answer.has_value(); })) << buttonText;
        EXPECT_EQ (*answer, expected) << buttonText;
        EXPECT_FALSE (box.isShowing());
    }
}

TEST_F (ScopedMessageBoxGuiTest, ClosingOrDroppingTheHandleDismissesTheBoxUnanswered)
{
    int calls = 0;

    auto closed = ScopedMessageBox::show (yesNoQuestion(), [&calls] (int) { ++calls; });
    // A SafePointer turns null once the window is deleted, which the end of the test checks.
    juce::Component::SafePointer<juce::Component> closedWindow (closed.getWindow());
    closed.close();

    {
        auto dropped = ScopedMessageBox::show (yesNoQuestion(), [&calls] (int) { ++calls; });
        EXPECT_EQ (numModalComponents(), 1);
    }

    auto reassigned = ScopedMessageBox::show (yesNoQuestion(), [&calls] (int) { ++calls; });
    // Move-assigning an empty handle dismisses the box held before.
    reassigned = ScopedMessageBox();

    support::pumpMessagesFor (50);
    // None of the three dismissed boxes called back.
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (closedWindow, nullptr);
    EXPECT_FALSE (closed.isShowing());
}

TEST_F (ScopedMessageBoxGuiTest, ACallbackMayDropItsOwnHandle)
{
    std::optional<ScopedMessageBox> box;
    bool answered = false;

    // The callback resets the optional holding the very handle whose box invoked it. The test
    // expects the callback to run to the end and the optional to end up empty.
    box = ScopedMessageBox::show (yesNoQuestion(), [&] (int)
    {
        box.reset();
        answered = true;
    });

    findButton (*box->getWindow(), "No")->triggerClick();
    EXPECT_TRUE (support::pumpMessagesUntil ([&answered] { return answered; }));
    EXPECT_FALSE (box.has_value());
}
} // namespace
