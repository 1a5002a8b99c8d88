/*
 * Drives a real NoteEditor window on the desktop with synthetic mouse clicks to test the note
 * layer's right-click menu. Each test opens an editor of its own, right-clicks a note and pumps
 * the message loop until a modal menu appears or goes away. The tests check that closing the
 * editor dismisses the menu without running its commands, and that the Delete command routed
 * through the command manager removes the selected note. They also check that Restore previous
 * Zoom stays disabled until a zoom and then brings back the whole view with an empty zoom history.
 */
#include "noteeditor/notelayer/NoteLayerEditFixture.h"
#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"
#include "support/gui/PopupMenuItems.h"

using namespace noteeditortest;
using M = testsupport::SyntheticMouse;

namespace
{
using testsupport::numModalComponents;

struct NoteLayerContextMenuGuiTest : public NoteLayerEditFixture
{
    /** A note editor of its own on the desktop, so the test can close it. */
    std::unique_ptr<NoteEditor> openEditor()
    {
        // The window shares the fixture's models, undo manager and command manager, so notesNow
        // and commandManager act on what this window edits.
        auto window = std::make_unique<NoteEditor> (playHead, pitchModel, viewModel, songModel, settings, commandManager,
                                                    undoManager, keyboardState, true);
        // The same size and view rect that the fixture's editor uses, so at() maps times and
        // pitches to this window's pixels in the same way.
        window->setBounds (100, 100, 800, 792);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
        window->setEditingTrack (track);
        window->setViewRect ({ 0, 0, 100, 792 });
        // Registering the window as a command target lets invokeDirectly and the menu's items
        // reach it.
        commandManager.registerAllCommandsForTarget (window.get());
        return window;
    }
};
} // namespace

TEST_F (NoteLayerContextMenuGuiTest, ARightPressOpensTheMenuThatClosesWithItsEditor)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    auto window = openEditor();
    // The layer's id is the track name followed by "|region1:midi", the same id showNotes looks
    // up.
    auto* windowLayer = dynamic_cast<NoteLayer*> (window->findLayer (juce::String (track) + "|region1:midi").get());
    ASSERT_NE (windowLayer, nullptr);
    ASSERT_TRUE (window->isShowing());

    M windowMouse (*window);
    // at (1.5, 60) is pixel (120, 436), the middle of the first note, so the press lands on it.
    windowMouse.click (at (1.5f, 60), M::right);
    // The menu appears asynchronously, so messages are pumped until a modal component exists.
    EXPECT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() > 0; })) << "the menu opens";
    EXPECT_EQ (windowLayer->getNumSelected(), 1) << "the note under the press is selected";

    // Closing the window with the menu open dismisses it at once; its commands never run.
    const auto before = notesNow();
    // A SafePointer turns null once the menu window is deleted, so it can still be checked after
    // the editor is destroyed.
    juce::Component::SafePointer<juce::Component> menuWindow (juce::Component::getCurrentlyModalComponent());
    window.reset();
    EXPECT_EQ (numModalComponents(), 0);
    EXPECT_TRUE (menuWindow == nullptr || ! menuWindow->isVisible());
    EXPECT_TRUE (support::pumpMessagesUntil ([&menuWindow] { return menuWindow == nullptr; })) << "the menu window is deleted";
    // The extra 100 ms lets any queued menu callback run before the notes are compared.
    support::pumpMessagesFor (100);
    EXPECT_EQ (notesNow(), before);
}

TEST_F (NoteLayerContextMenuGuiTest, AMenuCommandReachesTheLayer)
{
    showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 62 } });
    auto window = openEditor();
    auto* windowLayer = dynamic_cast<NoteLayer*> (window->findLayer (juce::String (track) + "|region1:midi").get());
    ASSERT_NE (windowLayer, nullptr);

    M windowMouse (*window);
    windowMouse.click (at (1.5f, 60), M::right);
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() > 0; }));

    // The menu's Delete item, as a choice of the menu would invoke it, goes to the editor.
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu is gone before the command is sent; invokeDirectly with false runs Delete
    // synchronously, leaving one of the two notes.
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() == 0; }));
    EXPECT_TRUE (commandManager.invokeDirectly (juce::StandardApplicationCommandIDs::del, false));
    EXPECT_EQ (windowLayer->getNoteList()->byStart.size(), 1u);
}

TEST_F (NoteLayerContextMenuGuiTest, RestorePreviousZoomIsOfferedAfterAZoomAndGoesBack)
{
    showNotes ({ { 1.0f, 2.0f, 60 } });
    auto window = openEditor();
    const auto wholeView = window->getViewRect();
    M windowMouse (*window);
    constexpr auto restore = "Restore previous Zoom";

    const auto openMenu = [&windowMouse]() -> juce::Component*
    {
        windowMouse.click (at (1.5f, 60), M::right);
        // Returns the modal menu component, or null when no menu appears in time.
        return support::pumpMessagesUntil ([] { return numModalComponents() > 0; }) ? juce::Component::getCurrentlyModalComponent()
                                                                                    : nullptr;
    };

    // Nothing to go back to: the item is there, disabled.
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_NE (testsupport::findMenuItem (*menu, restore), nullptr);
    // Choosing the item fails while it is disabled.
    EXPECT_FALSE (testsupport::chooseMenuItem (*menu, restore));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return numModalComponents() == 0; }));

    // A left drag with ctrl and alt held draws a zoom rectangle from (100, 100) to (300, 300).
    windowMouse.drag ({ 100.0f, 100.0f }, { { 200.0f, 200.0f }, { 300.0f, 300.0f } }, M::left | M::ctrl | M::alt);
    ASSERT_NE (window->getViewRect(), wholeView) << "the zoom rectangle zoomed";

    menu = openMenu();
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (testsupport::chooseMenuItem (*menu, restore));
    // The choice may act after the menu closes, so messages are pumped until the view is back.
    EXPECT_TRUE (support::pumpMessagesUntil ([&] { return window->getViewRect() == wholeView; })) << "back to the whole view";
    EXPECT_TRUE (window->getZoomHistory().empty());
}
