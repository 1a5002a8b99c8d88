/*
 * Exercises the alert boxes and active-editor tracking of GlobalState against real modal windows
 * and desktop peers. A GlobalState counts the alerts it opens. When it is destroyed, it dismisses
 * them unanswered, and boxes from other states or the framework stay open. An answered box leaves
 * the count. The tests pump the message loop because windows appear, callbacks arrive and focus
 * moves only after messages are handled.
 */
#include "plugin/globalstate/GlobalState.h"

#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
juce::MessageBoxOptions warning (const juce::String& title)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (title)
        .withMessage ("The original audio file is not found.")
        .withButton ("Ok");
}

// Finds a box opened with withTitle by scanning the modal components for an alert window whose
// name is that title.
bool isShownModally (const juce::String& title)
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)); window != nullptr && window->getName() == title)
            return true;

    return false;
}

TEST (GlobalStateGuiTest, ClosingADocumentDismissesOnlyTheAlertsItOpened)
{
    auto closing = std::make_unique<GlobalState>();
    GlobalState staying;
    int answers = 0;

    closing->showMessageBox (warning ("first of the closing document"), [&answers] (int) { ++answers; });
    closing->showMessageBox (warning ("second of the closing document"), [&answers] (int) { ++answers; });
    staying.showMessageBox (warning ("of the other document"), [&answers] (int) { ++answers; });
    juce::AlertWindow::showAsync (warning ("opened by the framework"), nullptr);
    // Pumped so that the asynchronously shown boxes are modal before they are counted.
    support::pumpMessagesFor (20);

    ASSERT_EQ (closing->getNumMessageBoxesShown(), 2);
    ASSERT_TRUE (isShownModally ("opened by the framework"));

    closing.reset();
    support::pumpMessagesFor (20);

    EXPECT_FALSE (isShownModally ("first of the closing document"));
    EXPECT_FALSE (isShownModally ("second of the closing document"));
    EXPECT_TRUE (isShownModally ("of the other document"));
    EXPECT_TRUE (isShownModally ("opened by the framework"));
    EXPECT_EQ (answers, 0) << "dismissed boxes are not answered";
    EXPECT_EQ (staying.getNumMessageBoxesShown(), 1);

    // Clean up the framework's own box.
    auto* manager = juce::ModalComponentManager::getInstance();

    // Counts downward, so that a window leaving the modal list during the loop cannot shift an
    // unvisited entry. If this box stayed open, it would break the next test, which expects
    // exactly one modal component.
    for (int i = manager->getNumModalComponents(); --i >= 0;)
        if (auto* window = manager->getModalComponent (i); window != nullptr && window->getName() == "opened by the framework")
            window->exitModalState (0);
}

TEST (GlobalStateGuiTest, AnsweredAlertsAreForgotten)
{
    GlobalState state;
    int answer = -1;

    state.showMessageBox (warning ("answered"), [&answer] (int result) { answer = result; });
    auto* manager = juce::ModalComponentManager::getInstance();
    ASSERT_EQ (manager->getNumModalComponents(), 1);
    // Closing with 7 stands in for a button press. The callback receives that result only once
    // messages are pumped.
    manager->getModalComponent (0)->exitModalState (7);

    EXPECT_TRUE (support::pumpMessagesUntil ([&answer] { return answer == 7; }));
    EXPECT_EQ (state.getNumMessageBoxesShown(), 0);
}
TEST (GlobalStateGuiTest, KeyboardFocusInAnEditorWindowMakesItTheActiveEditor)
{
    ZernoPluginProcessor processor;
    ZernoEditor first (processor);
    ZernoEditor second (processor);
    auto& state = first.getGlobalState();
    // The editor constructed last starts as the active one.
    ASSERT_EQ (state.getActiveEditor(), &second);

    juce::TextEditor field;
    field.setBounds (10, 10, 200, 24);
    first.addAndMakeVisible (field);

    for (auto* editor : { &first, &second })
    {
        // Each editor becomes its own titled desktop window, so that keyboard focus can move from
        // one to the other.
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    support::pumpMessagesFor (100);
    field.grabKeyboardFocus();
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return state.getActiveEditor() == &first; }));

    second.grabKeyboardFocus();
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return state.getActiveEditor() == &second; }));

    first.removeChildComponent (&field);
}
} // namespace
