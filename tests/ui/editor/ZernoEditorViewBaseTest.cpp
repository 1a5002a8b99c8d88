/*
 * Exercises the editor view base through a `TestView` on a prepared non-ARA processor. The tests
 * cover which commands the view enables with no track, with the "<None>" track and with a real
 * track, along with the undo naming and the zoom steps. They also cover algorithm changes, how a
 * snap choice is saved, UI state written only when a track is chosen, and a loop toggle with no
 * host controller. The fixture helpers read each command's flags and short name through the view's
 * own `getCommandInfo`, just as a menu or toolbar would.
 */
#include "model/Identifiers.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/notelayer/NoteLayer.h"
#include "support/plugin/NonAraFixtures.h"
#include "ui/commands/CommandIDs.h"
#include "ui/editor/TestEditorView.h"
#include "ui/toolbar/ZernoToolbarFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using testnonara::PreparedProcessor;
using testview::TestView;
namespace Std = juce::StandardApplicationCommandIDs;

// `prepared` is declared before `view` so that it is built first; the view's initializer reads its
// processor and state.
struct ViewFixture : public ::testing::Test
{
    ViewFixture()
    {
        // Starts every test on "general", so that `changeAlgo ("general")` later counts as
        // choosing the same algorithm.
        prepared.model().setGroupString (prepared.groupIndex(), IDs::PitchAlgoName, "general");
    }

    // A command counts as active when the view leaves the `isDisabled` flag clear in the info it
    // fills in.
    bool isActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        view.getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    juce::String shortName (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        view.getCommandInfo (id, info);
        return info.shortName;
    }

    // Sets the group flag that decides whether an algorithm change must ask before dropping edited
    // notes.
    void setNotesEdited (bool edited)
    {
        prepared.model().setGroupBool (prepared.groupIndex(), IDs::NotesEdited, edited);
    }

    PreparedProcessor prepared;
    TestView view { prepared.processor, prepared.state(), true };
};

TEST_F (ViewFixture, CommandsFollowTheEditedTrack)
{
    // These need no track at all.
    const juce::CommandID alwaysOn[] = { CommandIDs::toggleLoopCommand, CommandIDs::showSettingsCommand,
                                         CommandIDs::showAboutCommand, CommandIDs::showDocumentationCommand,
                                         CommandIDs::gotoWebsiteCommand, CommandIDs::followDawSelectionCommand,
                                         CommandIDs::toggleVelocityEditingCommand };
    // These need a track, but not an editable one.
    const juce::CommandID trackOnly[] = { CommandIDs::analyzeCommand, CommandIDs::zoomInCommand, CommandIDs::zoomOutCommand,
                                          CommandIDs::scrollLeftCommand, CommandIDs::scrollRightCommand };
    const juce::CommandID editCommands[] = { Std::undo, Std::redo, Std::cut, Std::copy, Std::paste, Std::del, Std::selectAll };

    // The `std::hex` output names the failing command ID in hex.
    for (auto id : alwaysOn)
        EXPECT_TRUE (isActive (id)) << std::hex << id;
    for (auto id : trackOnly)
        EXPECT_FALSE (isActive (id)) << std::hex << id;
    for (auto id : editCommands)
        EXPECT_FALSE (isActive (id)) << std::hex << id;

    // A track literally called "<None>" is a track for zoom and analysis, not for editing.
    view.selectEditingTrack ("<None>");
    for (auto id : trackOnly)
        EXPECT_TRUE (isActive (id)) << std::hex << id;
    for (auto id : editCommands)
        EXPECT_FALSE (isActive (id)) << std::hex << id;

    // With a real track, select all becomes available, but paste still stays disabled, so paste
    // depends on more than the track.
    view.selectEditingTrack ("Capture");
    EXPECT_TRUE (isActive (Std::selectAll));
    EXPECT_FALSE (isActive (Std::paste));

    juce::Array<juce::CommandID> all;
    view.getAllCommands (all);
    // The count and the order matter: the list starts with analyze and ends with select all.
    EXPECT_EQ (all.size(), 27);
    EXPECT_EQ (all.getFirst(), CommandIDs::analyzeCommand);
    EXPECT_EQ (all.getLast(), (juce::CommandID) Std::selectAll);
}

TEST_F (ViewFixture, UndoNamesAndZoomSteps)
{
    view.selectEditingTrack ("Capture");
    // With no transaction name, the short name is "Undo " with its trailing space kept.
    EXPECT_EQ (shortName (Std::undo), "Undo ");

    // Any `ValueTree` change made through the view's undo manager becomes an undoable action under
    // this transaction's name.
    view.getUndoManager().beginNewTransaction ("Move Note");
    juce::ValueTree edited ("Edited");
    edited.setProperty ("x", 1, &view.getUndoManager());
    EXPECT_EQ (shortName (Std::undo), "Undo Move Note");
    EXPECT_TRUE (isActive (Std::undo));

    auto& vm = view.getViewModel();
    vm.setTotalTimeRange ({ 0.0, 100.0 });
    vm.setVisibleTimeRange ({ 0.0, 10.0 });
    // Each zoom out stretches the visible length by 1.2: 10 s becomes 12 s, then 14.4 s.
    view.getCommandManager().invokeDirectly (CommandIDs::zoomOutCommand, false);
    EXPECT_NEAR (vm.getVisibleTimeRange().getLength(), 12.0, 1e-9);
    view.getCommandManager().invokeDirectly (CommandIDs::zoomOutCommand, false);
    EXPECT_NEAR (vm.getVisibleTimeRange().getLength(), 14.4, 1e-9);
}

TEST_F (ViewFixture, AlgorithmChangeAsksOnlyForEditedNotes)
{
    view.selectEditingTrack ("Capture");
    auto& model = prepared.model();

    // The same algorithm does nothing, also with edited notes.
    setNotesEdited (true);
    view.changeAlgo ("general");
    EXPECT_EQ (view.getConfirmationWindow(), nullptr);

    // Unedited notes switch at once and the choice becomes the settings' default.
    setNotesEdited (false);
    view.changeAlgo ("grand piano");
    // The switch shows in the group, the settings and the model alike.
    EXPECT_EQ (model.getGroupString (prepared.groupIndex(), IDs::PitchAlgoName), "grand piano");
    EXPECT_EQ (prepared.state().getSettings().getAlgoName(), "grand piano");
    EXPECT_EQ (model.getAlgorithmName(), "grand piano");
}

TEST_F (ViewFixture, SnapChoiceReachesSongModelAndSettings)
{
    // The choice is saved as its fields joined by '|', with the flag written as 0:
    // "5|1/16|0.25|0".
    SnapGridSelector::Choice sixteenth { 5, "1/16", 0.25, false };
    view.setSnapChoice (sixteenth);
    EXPECT_EQ (prepared.state().getSettings().getSnapSettings(), "5|1/16|0.25|0");
    EXPECT_EQ (prepared.state().getSongModel()->snapGridName, "1/16");

    // A choice with no value is saved with 1 in its place.
    view.setSnapChoice ({ 1, "None", std::nullopt, false });
    EXPECT_EQ (prepared.state().getSettings().getSnapSettings(), "1|None|1|0");
}

TEST_F (ViewFixture, UiStateIsWrittenOnlyForATrack)
{
    // A `juce::ValueTree` copy shares its data, so `ui` sees what `storeUiState` writes; `before`
    // is a deep copy to compare against.
    auto ui = prepared.processor.getUiState();
    const auto before = ui.createCopy();
    view.storeUiState();
    EXPECT_TRUE (ui.isEquivalentTo (before));

    view.selectEditingTrack ("Capture");
    view.getViewModel().setTotalTimeRange ({ 0.0, 100.0 });
    view.getViewModel().setVisibleTimeRange ({ 2.5, 12.5 });
    view.storeUiState();
    EXPECT_EQ (ui.getProperty (ZernoEditorViewBase::editingTrackKey).toString(), "Capture");
    // The visible range is saved as "start|end".
    EXPECT_EQ (ui.getProperty (ZernoEditorViewBase::visibleTimeKey).toString(), "2.5|12.5");
    EXPECT_TRUE (ui.hasProperty (ZernoEditorViewBase::visibleNoteKey));
    EXPECT_TRUE (ui.hasProperty (ZernoEditorViewBase::isLoopKey));
    EXPECT_TRUE (ui.hasProperty (ZernoEditorViewBase::loopRangeKey));

    // A `juce::Range` never ends before it starts, so "4|2" becomes the empty range at 4; a single
    // number gives an empty range too.
    EXPECT_EQ (ZernoEditorViewBase::parseRangeText ("4|2"), juce::Range<double> (4.0, 4.0));
    EXPECT_EQ (ZernoEditorViewBase::parseRangeText ("1.5"), juce::Range<double> (1.5, 1.5));
    EXPECT_EQ (ZernoEditorViewBase::parseRangeText ("1|3"), juce::Range<double> (1.0, 3.0));
}

TEST_F (ViewFixture, LoopWithoutHostControllerIsRefusedQuietly)
{
    auto* loop = dynamic_cast<juce::Button*> (view.getToolbar().getItemComponent (ZernoToolbarFactory::loopItem));
    ASSERT_NE (loop, nullptr);

    // No ARA host here: nothing may show a loop that does not exist.
    loop->triggerClick();
    // Runs the message loop for 50 ms so that any asynchronous reaction to the click can happen
    // before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (loop->getToggleState());
    EXPECT_FALSE (prepared.processor.getPlayHeadState().isLooping());

    view.getCommandManager().invokeDirectly (CommandIDs::toggleLoopCommand, false);
    EXPECT_FALSE (prepared.processor.getPlayHeadState().isLooping());

    // The host's state is shown without echoing back.
    view.loopStateChanged (true);
    EXPECT_TRUE (loop->getToggleState());
}
} // namespace
