/*
 * Tests the settings widgets one at a time, with ZernoLookAndFeel set as the default look-and-feel
 * for each test. Each test builds a single component directly and drives it through public calls:
 * key presses, layout passes, Value changes, drag callbacks and button clicks. It pumps the
 * message loop wherever the component answers asynchronously. Some tests write snapshot images of
 * what they painted. The folder-view test puts a directory first on PATH so that an xdg-open
 * script there records its arguments, and it restores PATH before it ends.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "plugin/settings/AppSettings.h"
#include "support/ChildProcesses.h"
#include "support/MessageLoop.h"
#include "ui/colourpicker/ColorPicker.h"
#include "ui/colourpicker/PopupColorPicker.h"
#include "ui/properties/ColourPropertyComponent.h"
#include "ui/properties/FilePathPropertyComponent.h"
#include "ui/properties/PropertyGroupComponent.h"
#include "ui/properties/ViewCaptureFolderComponent.h"
#include "ui/properties/ZernoLabelPropertyComponent.h"
#include "ui/settings/DialogPanelWithOkClose.h"
#include "ui/widgets/InfoButton.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

class SettingsComponentsTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&laf); }
    // Resetting the default to nullptr matters because laf is a fixture member and is destroyed
    // right after this runs.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Held as a member so that it outlives every component a test body creates, since those are
    // locals destroyed before TearDown.
    ZernoLookAndFeel laf;
};

TEST_F (SettingsComponentsTest, TheOkCancelPanelPutsBothButtonsRightAlignedUnderTheContent)
{
    auto content = std::make_unique<juce::Component>();
    content->setSize (400, 300);
    auto* contentPointer = content.get();
    // The expected size is the 400x300 content plus a 50 px strip below it for the buttons.
    DialogPanelWithOkClose panel (std::move (content), 0, juce::Colours::black);

    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 350);
    panel.resized();
    EXPECT_EQ (contentPointer->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    // Both buttons are 80x30 and sit 10 px below the content. Cancel ends 10 px short of the right
    // edge (310+80=390), and Ok ends 20 px before Cancel (210+80=290).
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (310, 310, 80, 30));
    EXPECT_EQ (panel.getOkButton().getBounds(), juce::Rectangle<int> (210, 310, 80, 30));
    EXPECT_EQ (panel.getOkButton().getName(), "OnDlg");
    EXPECT_EQ (panel.getCancelButton().getName(), "OnDlg");

    // Return and Escape press Ok and Cancel; other keys pass on.
    std::vector<bool> results;
    // Records each result in order, so the test can check that Return gave true and Escape gave
    // false.
    panel.onResult = [&results] (bool ok)
    {
        results.push_back (ok);
        return false;
    };
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // A key the panel does not handle returns false, so the key goes on to other components.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    // Results arrive through the message loop rather than inside keyPressed, so the loop must be
    // pumped until both are in.
    ASSERT_TRUE (support::pumpMessagesUntil ([&results] { return results.size() == 2; }));
    EXPECT_EQ (results, (std::vector<bool> { true, false }));
}

TEST_F (SettingsComponentsTest, GroupRowsGetInfoButtonsAndGrowForLongNames)
{
    juce::Value flag (false), text ("x");
    PropertyGroupComponent group ("General Settings");

    PropertyListBuilder rows;
    rows.add (new ZernoLabelPropertyComponent (laf, "Mouse", juce::Font (16.0f, juce::Font::bold), juce::Justification::centredLeft));
    // The name is long enough to exceed half of the 250 px row, which is what makes the row grow
    // on the second layout.
    auto* boolean = new juce::BooleanPropertyComponent (flag, "A rather long property name that needs room", {});
    // Only a row with a tooltip gets an info button, so rows 0 and 2 below expect none.
    boolean->setTooltip ("Helps.");
    rows.add (boolean);
    rows.add (new juce::TextPropertyComponent (text, "Name", 100, false));
    group.setProperties (rows);

    ASSERT_EQ (group.getNumRows(), 3);
    EXPECT_EQ (group.getInfoButton (0), nullptr) << "no tooltip, no info button";
    ASSERT_NE (group.getInfoButton (1), nullptr);
    EXPECT_EQ (group.getInfoButton (2), nullptr);

    // The first layout has no previous width: every row is one line.
    const auto firstHeight = group.layoutProperties ({ 0, 0, 300, 100 });
    EXPECT_EQ (boolean->getHeight(), 25);
    // Rows start after a 40 px column kept for info buttons and end 10 px short of the right edge
    // (40+250=290).
    EXPECT_EQ (boolean->getX(), 40);
    EXPECT_EQ (boolean->getWidth(), 250);
    // The 16x16 button is centred at x 16 and at half of the first 25 px line.
    EXPECT_EQ (group.getInfoButton (1)->getBounds(),
               juce::Rectangle<int> (16, 16).withCentre ({ 16, boolean->getY() + 12 }));

    // The second: the name is wider than half the row (125 px), so the row grows by whole lines.
    const auto secondHeight = group.layoutProperties ({ 0, 0, 300, 100 });
    // Measures the name in the same 14 pt bold font the group uses. For example, a name 300 px
    // wide gives 300/125+1 = 3 lines, which is 75 px.
    const auto nameWidth = static_cast<int> (std::ceil (juce::Font (14.0f, juce::Font::bold).getStringWidthFloat (boolean->getName())));
    EXPECT_EQ (boolean->getHeight(), (nameWidth / 125 + 1) * 25);
    EXPECT_GT (secondHeight, firstHeight);
    // The group is never shorter than the 100 px area it was given.
    EXPECT_EQ (group.getHeight(), juce::jmax (secondHeight, 100));

    // Each child control stays one line high and sits centred vertically in the taller row, within
    // 1 px.
    for (auto* control : boolean->getChildren())
    {
        EXPECT_EQ (control->getHeight(), 25) << "the control stays one line high";
        EXPECT_NEAR (control->getBounds().getCentreY(), boolean->getHeight() / 2, 1);
    }

    group.setSize (300, secondHeight);
    writeSnapshot (paintToImage (group), "settings-group");
}

TEST_F (SettingsComponentsTest, PathRowsExpandTheHomeFolderAndTakeTheFirstDroppedFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::Value path;
    FilePathPropertyComponent row (path, "Capture Audio Path");
    row.setSize (400, 25);

    // Both the tilde form and the ${user.home} form must expand to the same Captures folder under
    // the home directory. The change comes back through a listener, hence the pumping.
    for (const auto* typed : { "~/Captures", "${user.home}/Captures" })
    {
        path = typed;
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return path.toString() == home.getChildFile ("Captures").getFullPathName(); }))
            << typed << " gave " << path.toString();
    }

    // TemporaryFile only supplies an unused name here; createDirectory turns that name into a
    // folder.
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto other = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // Entering the row with files turns on the hover state, which the snapshot then shows.
    row.fileDragEnter ({ file.getFullPathName() }, 5, 5);
    EXPECT_TRUE (row.isDragHovering());
    writeSnapshot (paintToImage (row), "settings-path-drag");
    // The row uses the parent folder of the first dropped file and ignores the temp directory
    // listed second.
    row.filesDropped ({ file.getFullPathName(), other.getFullPathName() }, 5, 5);
    EXPECT_FALSE (row.isDragHovering());
    EXPECT_EQ (path.toString(), folder.getFullPathName()) << "a dropped file gives its folder; the second file is ignored";
    // Removes the folder together with the take.wav created inside it.
    folder.deleteRecursively();
}

TEST_F (SettingsComponentsTest, ViewShowsTheStoredFolderWithoutAShell)
{
    // A stand-in for xdg-open that records its arguments, one per line.
    juce::TemporaryFile binHolder, recordHolder;
    const auto bin = binHolder.getFile();
    ASSERT_TRUE (bin.createDirectory());
    const auto record = recordHolder.getFile();
    const auto opener = bin.getChildFile ("xdg-open");
    // The script appends each argument it receives to the record file, one per line, so the test
    // can count how many arguments arrived.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() + "'; done\n",
                                          false, false, "\n")) << "the script's first line must end in a plain line feed";
    ASSERT_TRUE (opener.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // A shell would create the marker in the working folder.
    juce::TemporaryFile folderHolder;
    const auto marker = juce::File::getCurrentWorkingDirectory().getChildFile ("zerno-shell-ran");
    // Deleting the marker first keeps a leftover from an earlier run from failing the check below.
    marker.deleteFile();
    // The name holds both $(...) and backtick substitutions. If the path went through a shell,
    // either one would run touch in the working folder and create the marker.
    const auto folder = folderHolder.getFile().getSiblingFile ("caps $(touch zerno-shell-ran) `touch zerno-shell-ran`");
    ASSERT_TRUE (folder.createDirectory());

    // Taken as a baseline so that the later count shows no opener was left as a child process.
    const auto childrenBefore = testsupport::countChildProcesses();
    AppSettings settings;
    settings.setCaptureFolder (folder);
    ViewCaptureFolderComponent row (settings);
    EXPECT_EQ (row.getButtonText(), "View...");
    EXPECT_EQ (row.getName(), "Cache folder");
    row.buttonClicked();

    // Waits up to 5000 ms for the script to write, then 100 ms more so that any further output
    // would also land before the check.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return record.existsAsFile(); }, 5000));
    support::pumpMessagesFor (100);
    // Exactly one line, equal to the full path with its spaces and symbols, shows the path arrived
    // as one argument.
    EXPECT_EQ (juce::StringArray::fromLines (record.loadFileAsString().trimEnd()), juce::StringArray { folder.getFullPathName() })
        << "the folder is one argument";
    EXPECT_FALSE (marker.exists()) << "nothing in the name ran";

    // Every opener ends as a process of its own: none is left as this process's child.
    row.buttonClicked();
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return juce::StringArray::fromLines (record.loadFileAsString().trimEnd()).size() == 2; }, 5000));
    support::pumpMessagesFor (100);
    EXPECT_EQ (testsupport::countChildProcesses(), childrenBefore);

    // A stored folder that does not exist opens nothing.
    record.deleteFile();
    // With the folder gone, the stored path no longer exists, so the click below must not start
    // the opener.
    folder.deleteRecursively();
    row.buttonClicked();
    support::pumpMessagesFor (200);
    EXPECT_FALSE (record.exists());

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    bin.deleteRecursively();
    // Removes the settings folder that the AppSettings object above may have written.
    AppSettings::getSettingsFolder().deleteRecursively();
}

TEST_F (SettingsComponentsTest, ThePopupWritesUpperCaseTextAndAnUntouchedRowKeepsItsText)
{
    // The stored text is lower case. Later checks show that the popup leaves it untouched until
    // the colour really changes.
    juce::Value stored ("ffc9ac5c");
    ColorPicker picker;
    PopupColorPicker popup (stored, juce::Colours::white, false, picker);

    EXPECT_EQ (popup.getWidth(), 300);
    EXPECT_EQ (popup.getHeight(), 400);
    // The picker takes its colour from the stored text when the popup is built.
    EXPECT_EQ (picker.getCurrentColour(), juce::Colour (0xffc9ac5c));
    support::pumpMessagesFor (30);
    EXPECT_EQ (stored.toString(), "ffc9ac5c") << "opening the popup changes nothing";

    picker.setCurrentColour (juce::Colour (0xff102030));
    // A change in the picker is written back through the message loop as upper-case hex text.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return stored.toString() == "FF102030"; })) << stored.toString();

    // The link also runs the other way: a new stored text moves the picker.
    stored = "ff405060";
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return picker.getCurrentColour() == juce::Colour (0xff405060); }));

    juce::Value empty;
    // An empty Value tests the fallback to the default colour passed here.
    ColourPropertyComponent row ("Midi Note Color", empty, juce::Colours::white, std::make_unique<ColorPicker>());
    EXPECT_EQ (row.getEditor().getColour(), juce::Colours::white) << "empty text shows the default colour";
    row.setSize (400, 25);
    row.resized();
    // In a 400 px row, the editor starts at x 190.
    EXPECT_EQ (row.getEditor().getX(), 190);
}
} // namespace
