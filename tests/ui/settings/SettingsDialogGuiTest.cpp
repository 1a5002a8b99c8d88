/*
 * Tests the whole settings dialog in a real desktop window, opened through
 * ZernoSettingsDialog::showSettings over a visible parent. The fixture finds the
 * GeneralSettingsComponent page inside the window, and tests edit its Values. Tests close the
 * dialog by Ok, Cancel, Escape, the close button, or by destroying its owner component. Results
 * are checked in the properties file behind AppSettings and in alert windows. Those alerts are
 * found by title through the modal component manager and answered by clicking their buttons. SetUp
 * wipes the settings folder and stores an existing "old" capture folder under a fresh temp root;
 * TearDown dismisses any modal still open and deletes that root.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/settings/AppSettings.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/gui/ModalComponents.h"
#include "ui/colourpicker/ColorPicker.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"
#include "ui/properties/ColourPropertyComponent.h"
#include "ui/properties/FilePathPropertyComponent.h"
#include "ui/settings/DialogPanelWithOkClose.h"
#include "ui/settings/GeneralSettingsComponent.h"
#include "ui/settings/ZernoSettingsDialog.h"

#include <gtest/gtest.h>

namespace
{
using noteeditortest::writeSnapshot;
using testsupport::numModalComponents;

/** The topmost modal alert window with the title, or null. */
juce::AlertWindow* findAlert (const juce::String& title)
{
    auto* manager = juce::ModalComponentManager::getInstance();

    // The dynamic_cast skips modal components that are not alerts, such as the settings window
    // itself.
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)); alert != nullptr && alert->getName() == title)
            return alert;

    return nullptr;
}

void answer (juce::AlertWindow& alert, const juce::String& buttonText)
{
    // Only direct children are searched, and the first button whose text matches is clicked.
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
            return button->triggerClick();

    // Records a failure without aborting, so the test can still reach its own checks and TearDown.
    ADD_FAILURE() << "no button " << buttonText;
}

class SettingsDialogGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from an empty settings folder, so values from earlier tests cannot leak
        // in.
        AppSettings::getSettingsFolder().deleteRecursively();
        settings = std::make_unique<AppSettings>();
        parent.setSize (800, 700);
        // Giving the parent a desktop peer lets the dialog open over a real window and lets the
        // drop test route events through a peer.
        parent.addToDesktop (0);
        parent.setVisible (true);
        oldFolder = root.getChildFile ("old");
        newFolder = root.getChildFile ("new");
        ASSERT_TRUE (oldFolder.createDirectory());
        settings->setCaptureFolder (oldFolder);
    }

    void TearDown() override
    {
        // Counting down from the top keeps indices valid while exiting modal state removes entries
        // from the list.
        for (int i = numModalComponents(); --i >= 0;)
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (i))
                modal->exitModalState (0);

        // Pumping lets the dismissed windows finish closing before the count is checked.
        support::pumpMessagesFor (50);
        EXPECT_EQ (numModalComponents(), 0);
        root.deleteRecursively();
    }

    juce::DialogWindow* open (bool showCapture)
    {
        // The ZernoSettingsDialog object is a temporary that ends with this statement, while the
        // returned window stays open for the test.
        auto* window = ZernoSettingsDialog (*settings).showSettings (&parent, showCapture, *laf);
        page = window != nullptr ? findPage (*window) : nullptr;
        return window;
    }

    // Depth-first search through the child tree that returns the first settings page found, or
    // null.
    static GeneralSettingsComponent* findPage (juce::Component& component)
    {
        if (auto* found = dynamic_cast<GeneralSettingsComponent*> (&component))
            return found;

        for (auto* child : component.getChildren())
            if (auto* found = findPage (*child))
                return found;

        return nullptr;
    }

    DialogPanelWithOkClose& panelOf (juce::DialogWindow& window)
    {
        // Dereferenced without a check, so this assumes the window's content component is the
        // Ok/Cancel panel.
        return *dynamic_cast<DialogPanelWithOkClose*> (window.getContentComponent());
    }

    void pressOk (juce::DialogWindow& window)
    {
        // The SafePointer turns null once the window is deleted, which is how the helper knows Ok
        // has finished closing it.
        juce::Component::SafePointer<juce::Component> safe (&window);
        panelOf (window).getOkButton().triggerClick();
        ASSERT_TRUE (support::pumpMessagesUntil ([&safe] { return safe == nullptr; }));
    }

    // The "<missing>" default tells an absent key apart from a key stored with empty text.
    juce::String stored (const char* key) { return settings->getPropertiesFile().getValue (key, "<missing>"); }

    std::shared_ptr<ZernoLookAndFeel> laf = ZernoLookAndFeel::getSharedInstance();
    std::unique_ptr<AppSettings> settings;
    juce::Component parent;
    GeneralSettingsComponent* page = nullptr;
    // getNonexistentSibling gives each fixture a root folder that no earlier run left behind.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zerno-settings-test")
                          .getNonexistentSibling();
    juce::File oldFolder, newFolder;
};

TEST_F (SettingsDialogGuiTest, OpensModalAt500By600WithinItsLimits)
{
    auto* window = open (true);
    ASSERT_NE (window, nullptr);
    ASSERT_NE (page, nullptr);

    EXPECT_EQ (window->getName(), "Settings");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_EQ (window->getWidth(), 500);
    EXPECT_EQ (window->getHeight(), 600);

    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 300);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);

    // Colours, capture folder and mouse rows in the non-ARA mode.
    EXPECT_EQ (page->getGroup().getNumRows(), 9);
    support::pumpMessagesFor (50);
    writeSnapshot (window->createComponentSnapshot (window->getLocalBounds()), "settings-dialog");

    window->closeButtonPressed();
    support::pumpMessagesFor (30);
}

TEST_F (SettingsDialogGuiTest, CancelEscapeAndTheCloseButtonWriteNothing)
{
    // The settings file text is captured once; each of the three ways of closing must leave it
    // exactly the same.
    const auto before = AppSettings::getSettingsFile().loadFileAsString();

    for (const auto* how : { "cancel", "escape", "close" })
    {
        auto* window = open (true);
        juce::Component::SafePointer<juce::Component> safe (window);
        // Edits to two Values must be thrown away by every closing path except Ok.
        page->getMidiNoteColourValue() = "FF000000";
        page->getWheelActionValue() = 1;

        if (juce::String (how) == "cancel")
            panelOf (*window).getCancelButton().triggerClick();
        else if (juce::String (how) == "escape")
            panelOf (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            window->closeButtonPressed();

        ASSERT_TRUE (support::pumpMessagesUntil ([&safe] { return safe == nullptr; })) << how;
        // The text comparison catches any write, including a rewrite of unchanged values.
        EXPECT_EQ (AppSettings::getSettingsFile().loadFileAsString(), before) << how;
    }
}

TEST_F (SettingsDialogGuiTest, OkWithoutChangesKeepsEveryStoredTextAndAsksNothing)
{
    // Stored in lower case to show that Ok without edits does not rewrite the text as upper case.
    settings->setValue (AppSettings::midiNoteColourKey, "ff123456");
    auto* window = open (true);
    pressOk (*window);

    EXPECT_EQ (stored (AppSettings::midiNoteColourKey), "ff123456") << "lower case kept";
    EXPECT_EQ (stored (AppSettings::waveformColourKey), "ffc9ac5c");
    EXPECT_EQ (stored (AppSettings::captureFolderKey), oldFolder.getFullPathName());
    EXPECT_EQ (stored (AppSettings::mouseWheelActionKey), "0");
    EXPECT_EQ (stored (AppSettings::reverseMouseWheelKey), "0");
    EXPECT_EQ (findAlert (GeneralSettingsComponent::movedQuestionTitle), nullptr);
}

TEST_F (SettingsDialogGuiTest, TheAraModeShowsAndWritesOnlyTheMouseSettings)
{
    // Records whether the colour key exists, so the test can show that the ARA mode neither
    // creates nor removes it.
    const auto colourBefore = settings->getPropertiesFile().containsKey (AppSettings::midiNoteColourKey);
    auto* window = open (false);
    EXPECT_EQ (page->getGroup().getNumRows(), 3);
    page->getReverseWheelValue() = true;
    page->getWheelActionValue() = 1;
    pressOk (*window);

    EXPECT_EQ (stored (AppSettings::reverseMouseWheelKey), "1");
    EXPECT_EQ (stored (AppSettings::mouseWheelActionKey), "1");
    EXPECT_EQ (settings->getPropertiesFile().containsKey (AppSettings::midiNoteColourKey), colourBefore);
    EXPECT_EQ (stored (AppSettings::captureFolderKey), oldFolder.getFullPathName());
}

TEST_F (SettingsDialogGuiTest, MovingCapturesNeverReplacesAFileAndListsTheFilesLeft)
{
    testsupport::LogCapture log;
    // b.wav also appears in the new folder later, giving one file that cannot be moved.
    ASSERT_TRUE (oldFolder.getChildFile ("a.wav").replaceWithText ("old a"));
    ASSERT_TRUE (oldFolder.getChildFile ("b.wav").replaceWithText ("old b"));
    // A file inside a sub-folder checks that only top-level files move.
    ASSERT_TRUE (oldFolder.getChildFile ("sub").getChildFile ("c.wav").create().wasOk());

    auto* window = open (true);
    page->getCaptureFolderValue() = newFolder.getFullPathName();

    // The new folder is made before the question; "b.wav" is already taken there.
    panelOf (*window).getOkButton().triggerClick();
    // The question appears only after Ok. By then the new folder exists and is already stored, so
    // the move answer decides only the files.
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return findAlert (GeneralSettingsComponent::movedQuestionTitle) != nullptr; }));
    EXPECT_TRUE (newFolder.isDirectory());
    EXPECT_EQ (stored (AppSettings::captureFolderKey), newFolder.getFullPathName());
    // The conflicting file is created after the folder exists and before the answer, so the move
    // meets a name that is already taken.
    ASSERT_TRUE (newFolder.getChildFile ("b.wav").replaceWithText ("new b"));

    auto* question = findAlert (GeneralSettingsComponent::movedQuestionTitle);
    writeSnapshot (question->createComponentSnapshot (question->getLocalBounds()), "settings-move-question");
    answer (*question, "Yes");

    ASSERT_TRUE (support::pumpMessagesUntil ([] { return findAlert (GeneralSettingsComponent::notMovedTitle) != nullptr; }));
    EXPECT_EQ (newFolder.getChildFile ("a.wav").loadFileAsString(), "old a");
    EXPECT_FALSE (oldFolder.getChildFile ("a.wav").exists());
    EXPECT_EQ (newFolder.getChildFile ("b.wav").loadFileAsString(), "new b") << "never replaced";
    EXPECT_EQ (oldFolder.getChildFile ("b.wav").loadFileAsString(), "old b") << "left in the old folder";
    EXPECT_TRUE (oldFolder.getChildFile ("sub").getChildFile ("c.wav").exists()) << "sub-folders stay";
    // Exactly one ERROR line is expected, matching the one file that was left behind.
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1);

    auto* warning = findAlert (GeneralSettingsComponent::notMovedTitle);
    EXPECT_EQ (warning->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    writeSnapshot (warning->createComponentSnapshot (warning->getLocalBounds()), "settings-files-not-moved");
    answer (*warning, "OK");
}

TEST_F (SettingsDialogGuiTest, AnsweringNoLeavesTheFilesAndKeepsTheNewFolder)
{
    ASSERT_TRUE (oldFolder.getChildFile ("a.wav").replaceWithText ("a"));
    auto* window = open (true);
    page->getCaptureFolderValue() = newFolder.getFullPathName();
    pressOk (*window);

    auto* question = findAlert (GeneralSettingsComponent::movedQuestionTitle);
    ASSERT_NE (question, nullptr);
    // Answering No must still keep the new folder as the stored choice.
    answer (*question, "No");
    support::pumpMessagesFor (50);

    EXPECT_TRUE (oldFolder.getChildFile ("a.wav").exists());
    EXPECT_EQ (settings->getCaptureFolder(), newFolder);
}

TEST_F (SettingsDialogGuiTest, ARelativeFolderIsRefusedWithAWarningAndAnEmptyOneAsksNothing)
{
    testsupport::LogCapture log;

    auto* window = open (true);
    // A relative path is refused, so both the stored value and the getter keep the old folder.
    page->getCaptureFolderValue() = "captures/here";
    pressOk (*window);
    EXPECT_EQ (settings->getCaptureFolder(), oldFolder) << "a relative path is refused";
    EXPECT_EQ (stored (AppSettings::captureFolderKey), oldFolder.getFullPathName());
    EXPECT_EQ (log.linesStartingWith ("ERROR Capture folder not changed").size(), 1);
    EXPECT_EQ (findAlert (GeneralSettingsComponent::movedQuestionTitle), nullptr);

    // The warning arrives through the message loop after the dialog has closed.
    ASSERT_TRUE (support::pumpMessagesUntil ([] { return findAlert (GeneralSettingsComponent::folderNotChangedTitle) != nullptr; }));
    auto* warning = findAlert (GeneralSettingsComponent::folderNotChangedTitle);
    EXPECT_EQ (warning->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    writeSnapshot (warning->createComponentSnapshot (warning->getLocalBounds()), "settings-folder-not-changed");
    answer (*warning, "OK");
    support::pumpMessagesFor (50);

    window = open (true);
    // An empty path is stored as empty text; the getter then falls back to the default folder, and
    // no question or warning is shown.
    page->getCaptureFolderValue() = juce::String();
    pressOk (*window);
    EXPECT_EQ (stored (AppSettings::captureFolderKey), "");
    EXPECT_EQ (settings->getCaptureFolder(), AppSettings::getDefaultCaptureFolder());
    EXPECT_EQ (findAlert (GeneralSettingsComponent::movedQuestionTitle), nullptr);
    EXPECT_EQ (findAlert (GeneralSettingsComponent::folderNotChangedTitle), nullptr);
}

TEST_F (SettingsDialogGuiTest, AYesAfterTheEditorClosedStillMovesTheFiles)
{
    ASSERT_TRUE (oldFolder.getChildFile ("a.wav").replaceWithText ("a"));
    auto owner = std::make_unique<juce::Component>();
    owner->setSize (400, 400);
    // This owner is never put on the desktop; it exists only so that it can be destroyed while the
    // question is open.
    auto* window = ZernoSettingsDialog (*settings).showSettings (owner.get(), true, *laf);
    findPage (*window)->getCaptureFolderValue() = newFolder.getFullPathName();
    pressOk (*window);

    auto* question = findAlert (GeneralSettingsComponent::movedQuestionTitle);
    ASSERT_NE (question, nullptr);

    // The host closes the editor, and with it goes the editor's settings object.
    owner.reset();
    // Destroying the settings object before answering shows that the move does not depend on that
    // object still existing.
    settings.reset();
    answer (*question, "Yes");
    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return newFolder.getChildFile ("a.wav").existsAsFile(); }));
    EXPECT_FALSE (oldFolder.getChildFile ("a.wav").exists());
    // A fresh AppSettings reads from disk, which shows the new folder was stored.
    EXPECT_EQ (AppSettings().getCaptureFolder(), newFolder);
}

TEST_F (SettingsDialogGuiTest, AFolderDroppedOnThePathTextReplacesThePath)
{
    auto* window = open (true);
    // Row 4 is expected to be the capture path row in the non-ARA layout.
    auto* row = dynamic_cast<FilePathPropertyComponent*> (page->getGroup().getRow (4));
    ASSERT_NE (row, nullptr);
    support::pumpMessagesFor (50);

    // Dropped where the user drops it, on the text, and routed by the window as the
    // system's drag and drop is: to the innermost component that takes files.
    auto* textField = row->getTextProperty().getChildComponent (0);
    ASSERT_NE (textField, nullptr);
    ASSERT_TRUE (newFolder.createDirectory());
    juce::ComponentPeer::DragInfo drag;
    drag.files = { newFolder.getFullPathName() };
    // The drop point is the centre of the text field, converted to window coordinates as the peer
    // expects.
    drag.position = window->getLocalPoint (textField, textField->getLocalBounds().getCentre());
    // Confirms the point hits the text field itself, so the drop has to be routed up to the row.
    ASSERT_EQ (window->getComponentAt (drag.position), textField);

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleDragMove (drag));
    EXPECT_TRUE (row->isDragHovering());
    EXPECT_TRUE (peer->handleDragDrop (drag));
    // The path Value is updated through the message loop, so the test waits until it differs from
    // the old folder.
    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return page->getCaptureFolderValue().toString() != oldFolder.getFullPathName(); }));

    EXPECT_EQ (page->getCaptureFolderValue().toString(), newFolder.getFullPathName());
    EXPECT_EQ (row->getTextProperty().getText(), newFolder.getFullPathName());
    EXPECT_FALSE (row->isDragHovering());
    window->closeButtonPressed();
}

TEST_F (SettingsDialogGuiTest, TheWindowCancelsItselfWhenItsEditorGoes)
{
    auto owner = std::make_unique<juce::Component>();
    owner->setSize (400, 400);
    auto* window = ZernoSettingsDialog (*settings).showSettings (owner.get(), true, *laf);
    juce::Component::SafePointer<juce::Component> safe (window);
    findPage (*window)->getWheelActionValue() = 1;

    // Destroying the owner must close the window as a cancel, leaving the edited wheel action
    // unwritten.
    owner.reset();
    ASSERT_TRUE (support::pumpMessagesUntil ([&safe] { return safe == nullptr; }));
    // "<missing>" shows the key was never written at all.
    EXPECT_EQ (stored (AppSettings::mouseWheelActionKey), "<missing>");
}

TEST_F (SettingsDialogGuiTest, AColourSwatchOpensOnePopupAndStoresUpperCaseText)
{
    auto* window = open (true);
    // Row 2 is expected to be the midi note colour row.
    auto* row = dynamic_cast<ColourPropertyComponent*> (page->getGroup().getRow (2));
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getName(), "Midi Note Color");
    auto& editor = row->getEditor();

    editor.showPopupIfNotActive();
    // The second call comes before the popup has finished opening, so it must not open a second
    // one.
    editor.showPopupIfNotActive();
    ASSERT_TRUE (support::pumpMessagesUntil ([&editor] { return editor.getCallOutBox() != nullptr; }));
    support::pumpMessagesFor (50);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents() > 0, true);

    int boxes = 0;

    // Counts every CallOutBox on the desktop, not just the one the editor holds.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        boxes += dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;

    EXPECT_EQ (boxes, 1) << "a second click while opening opens nothing";

    editor.getPicker().setCurrentColour (juce::Colour (0xff336699));
    // A colour picked in the popup reaches the page Value as upper-case hex text before Ok is
    // pressed.
    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return page->getMidiNoteColourValue().toString() == "FF336699"; }));
    writeSnapshot (editor.getCallOutBox()->createComponentSnapshot (editor.getCallOutBox()->getLocalBounds()), "settings-colour-popup");

    editor.hidePopup();
    ASSERT_TRUE (support::pumpMessagesUntil ([&editor] { return editor.getCallOutBox() == nullptr; }));
    EXPECT_FALSE (editor.isPopupActive());

    pressOk (*window);
    EXPECT_EQ (stored (AppSettings::midiNoteColourKey), "FF336699");
    // The waveform colour was never touched, so its lower-case text is written back unchanged.
    EXPECT_EQ (stored (AppSettings::waveformColourKey), "ffc9ac5c") << "the untouched row keeps its text";
}
} // namespace
