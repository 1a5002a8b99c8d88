/*
 * Tests the plug-in editor window in its non-ARA mode. The checks cover how it gets a global state
 * from its processor and what its first render shows. They also cover how open editors register
 * with the shared state, and how window size, editing track and visible range pass through the
 * processor's UI tree and saved state. The fixture gives each test a fresh processor. Editors are
 * made on it and destroyed in scopes to check what they store when they close. Undo and redo by
 * keyboard are driven through keyPressed.
 */
#include "ui/editor/ZernoEditor.h"

#include "plugin/globalstate/GlobalState.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditorViewBase.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
class ZernoEditorTest : public ::testing::Test
{
protected:
    ZernoPluginProcessor processor;
};

TEST_F (ZernoEditorTest, AnUnboundProcessorGetsTheNonAraModeOnAGlobalStateMadeForIt)
{
    // The processor has no non-ARA global state until an editor is made on it.
    ASSERT_EQ (processor.getNonAraGlobalState(), nullptr);

    ZernoEditor editor (processor);

    ASSERT_NE (processor.getNonAraGlobalState(), nullptr);
    EXPECT_FALSE (editor.isAraMode());
    EXPECT_EQ (&editor.getGlobalState(), processor.getNonAraGlobalState());
    ASSERT_NE (editor.getView(), nullptr);
    EXPECT_FALSE (editor.getView()->isAraView());
    EXPECT_EQ (editor.getView()->getBounds(), editor.getLocalBounds());
    // The state's look and feel is installed as JUCE's default.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.getGlobalState().getLookAndFeel());
}

TEST_F (ZernoEditorTest, TheWindowShowsTheToolbarOverTheDimmedCaptureInstructions)
{
    ZernoEditor editor (processor);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());

    // A pixel near the top edge, inside the toolbar, is the panel's opaque dark colour.
    EXPECT_EQ (image.getPixelAt (300, 2).getARGB(), 0xff151a1fu) << "the toolbar's panel";

    // Nothing captured yet: the overlay dims the content area with its instructions.
    for (const auto& point : { juce::Point<int> (200, 120), juce::Point<int> (900, 500) })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        // Dimmed means every colour channel below 0x20.
        EXPECT_LT (juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue()), 0x20) << point.toString();
    }
}

TEST_F (ZernoEditorTest, OpenEditorsStandInTheirDocumentsListUntilTheyClose)
{
    auto first = std::make_unique<ZernoEditor> (processor);
    auto& state = first->getGlobalState();

    ASSERT_EQ (state.getOpenEditors(), std::vector<DocumentEditor*> { first.get() });
    EXPECT_EQ (state.getActiveEditor(), first.get());

    {
        ZernoEditor second (processor);
        EXPECT_EQ (&second.getGlobalState(), &state) << "one document per processor";
        EXPECT_EQ (state.getOpenEditors(), (std::vector<DocumentEditor*> { first.get(), &second }));
        EXPECT_EQ (state.getActiveEditor(), &second) << "a newly opened editor is active at once";
    }

    EXPECT_EQ (state.getOpenEditors(), std::vector<DocumentEditor*> { first.get() });
    EXPECT_EQ (state.getActiveEditor(), first.get()) << "the remaining editor becomes active again";

    // With the last editor gone, the registry also stops polling.
    first.reset();
    EXPECT_TRUE (state.getOpenEditors().empty());
    EXPECT_EQ (state.getActiveEditor(), nullptr);
    EXPECT_FALSE (state.getEditorRegistry().isPolling());
}

TEST_F (ZernoEditorTest, SizeSurvivesClosingAndReopeningThroughTheUiTree)
{
    {
        ZernoEditor editor (processor);
        // With nothing stored, the window opens at 1024×600.
        EXPECT_EQ (editor.getWidth(), 1024);
        EXPECT_EQ (editor.getHeight(), 600);
        // Closing the editor stores this size in the UI tree.
        editor.setSize (800, 500);
    }

    EXPECT_EQ ((int) processor.getUiState().getProperty (ZernoEditor::editorWidthKey), 800);
    EXPECT_EQ ((int) processor.getUiState().getProperty (ZernoEditor::editorHeightKey), 500);

    // As after saving the project: the values come back as text.
    auto ui = processor.getUiState();
    // Text values must be parsed back into sizes.
    ui.setProperty (ZernoEditor::editorWidthKey, "800", nullptr);
    ui.setProperty (ZernoEditor::editorHeightKey, "500", nullptr);

    ZernoEditor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 800);
    EXPECT_EQ (reopened.getHeight(), 500);
}

TEST_F (ZernoEditorTest, AnEditorOpenWhileTheHostLoadsAStateWritesIntoTheLoadedState)
{
    // The window is made as the host would get it; the unique_ptr then owns it.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<ZernoEditor&> (*window);
    editor.setSize (800, 500);
    juce::MemoryBlock project;
    processor.getStateInformation (project);

    // The host loads the project with the window open; then the user resizes and scrolls.
    editor.setSize (900, 700);
    // Loading replaces the tree's values with the saved 800×500.
    processor.setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_EQ ((int) processor.getUiState().getProperty (ZernoEditor::editorWidthKey), 800) << "the loaded values";
    editor.setSize (1000, 650);
    editor.getView()->getViewModel().setVisibleTimeRange ({ 3.0, 13.0 });

    // Changes made after the load must land in the loaded tree. A save reloaded into a new
    // processor gives 1000×650 and the visible range 3 to 13 written as "3|13".
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    ZernoPluginProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto ui = reloaded.getUiState();
    EXPECT_EQ ((int) ui.getProperty (ZernoEditor::editorWidthKey), 1000);
    EXPECT_EQ ((int) ui.getProperty (ZernoEditor::editorHeightKey), 650);
    EXPECT_EQ (ui.getProperty (ZernoEditorViewBase::visibleTimeKey).toString(), "3|13");
    EXPECT_EQ (ui.getProperty (ZernoEditorViewBase::editingTrackKey).toString(), editor.getView()->getEditingTrack());

    // A state without a "ui" child empties the editor's tree, which stays the state's.
    ZernoPluginProcessor bare;
    // Removing the ui child leaves bare's saved state without one.
    bare.getUiState().getParent().removeChild (bare.getUiState(), nullptr);
    ZernoEditor bareEditor (bare);
    juce::MemoryBlock withoutUi;
    bare.getStateInformation (withoutUi);
    // Loading that state empties the tree. storeUiState then writes into the same tree, which the
    // state still holds.
    processor.setStateInformation (withoutUi.getData(), (int) withoutUi.getSize());
    EXPECT_EQ (processor.getUiState().getNumProperties(), 0);
    editor.storeUiState();
    EXPECT_EQ ((int) processor.getUiState().getProperty (ZernoEditor::editorWidthKey), 1000);
}

TEST_F (ZernoEditorTest, AStoredSizeIsClampedToTheResizeLimits)
{
    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };

    // The limits are 300×233 to 4000×3000. Numbers and numeric text are clamped, 1920.7 truncates
    // to 1920, and " 700 " is read despite its spaces. Words, a trailing unit, nan, inf, an array,
    // a boolean and a missing value give the default 1024 or 600.
    const Case cases[] = {
        { 10, 10, 300, 233 },
        { 99999, 99999, 4000, 3000 },
        { -640, "-480", 300, 233 },
        { "1e9", 2.5e9, 4000, 3000 },
        { "wide", "tall", 1024, 600 },
        { "", " 700 ", 1024, 700 },
        { "640px", juce::var(), 1024, 600 },
        { "nan", "inf", 1024, 600 },
        { juce::var (juce::Array<juce::var> { 1, 2 }), true, 1024, 600 },
        { 1920.7, "1080", 1920, 1080 },
    };

    for (const auto& c : cases)
    {
        auto ui = processor.getUiState();
        // Each case starts from an empty tree, so a value left out stays missing.
        ui.removeAllProperties (nullptr);

        if (! c.width.isVoid())
            ui.setProperty (ZernoEditor::editorWidthKey, c.width, nullptr);

        if (! c.height.isVoid())
            ui.setProperty (ZernoEditor::editorHeightKey, c.height, nullptr);

        ZernoEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.width.toString();
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.height.toString();
    }
}

TEST_F (ZernoEditorTest, TheEditingTrackComesBackFromTheUiTreeAndFollowsRenames)
{
    processor.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, "Bass", nullptr);

    ZernoEditor bass (processor);
    // Each editor reads editingTrackKey when it opens, so the two editors start on different
    // tracks.
    processor.getUiState().setProperty (ZernoEditorViewBase::editingTrackKey, "Keys", nullptr);
    ZernoEditor keys (processor);
    auto& state = bass.getGlobalState();

    EXPECT_EQ (bass.getView()->getEditingTrack(), "Bass");
    EXPECT_EQ (state.findEditorOfTrack ("Keys"), &keys);
    EXPECT_EQ (state.findEditorOfTrack ("Drums"), nullptr);

    // A rename applies only when the old name is this editor's track.
    bass.renameEditingTrack ("Drums", "Percussion");
    EXPECT_EQ (bass.getView()->getEditingTrack(), "Bass") << "another track's rename changes nothing";

    bass.renameEditingTrack ("Bass", "Low end");
    EXPECT_EQ (bass.getView()->getEditingTrack(), "Low end");
    EXPECT_EQ (state.findEditorOfTrack ("Low end"), &bass);
    EXPECT_EQ (state.findEditorOfTrack ("Bass"), nullptr);

    bass.storeUiState();
    EXPECT_EQ (processor.getUiState().getProperty (ZernoEditorViewBase::editingTrackKey).toString(), "Low end");
}

TEST_F (ZernoEditorTest, WithoutAUiTreeTheDefaultsAreUsedAndNothingIsStored)
{
    auto ui = processor.getUiState();
    // Removing the tree from its parent leaves getUiState invalid.
    ui.getParent().removeChild (ui, nullptr);

    ZernoEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1024);
    EXPECT_EQ (editor.getHeight(), 600);
    editor.storeUiState();
    // storeUiState does not create a new tree.
    EXPECT_FALSE (processor.getUiState().isValid());
}
TEST_F (ZernoEditorTest, CtrlZUndoesAndShiftCtrlZRedoesAlsoWithTheFocusOnTheWindow)
{
    ZernoEditor editor (processor);
    auto& undo = editor.getView()->getUndoManager();
    juce::ValueTree edited ("Edited");
    undo.beginNewTransaction ("Move Note");
    edited.setProperty ("x", 1, &undo);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        juce::KeyPress key;
        bool handled;
        bool hasValueAfter;
    };

    // Each case continues from the previous one's state: undo removes x and redo restores it. Alt
    // stops neither. Plain z and Ctrl+Y are not handled and leave x as it is.
    const Case cases[] = {
        { juce::KeyPress ('z', ctrl, 0), true, false },
        { juce::KeyPress ('Z', ctrl | shift, 0), true, true },
        { juce::KeyPress ('z', ctrl | alt, 0), true, false },
        { juce::KeyPress ('z', ctrl | alt | shift, 0), true, true },
        { juce::KeyPress ('z', 0, 0), false, true },
        { juce::KeyPress ('y', ctrl, 0), false, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (editor.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        // Lets any work posted by the key press run before the tree is checked.
        support::pumpMessagesFor (20);
        EXPECT_EQ (edited.hasProperty ("x"), c.hasValueAfter) << c.key.getTextDescription();
    }
}
} // namespace
