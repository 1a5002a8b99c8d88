/*
 * Tests the question that comes up when the algorithm changes for a track with edited notes, in
 * both ARA and non-ARA modes through the bool parameter. The fixture adds a "Keys" track whose
 * edited notes were analysed with "general". It sets that algorithm in the settings and the
 * toolbar and makes Keys the editing track of a TestView. choose changes the toolbar combo and
 * returns the open AlertWindow. answer clicks one of its buttons and waits for the window to
 * close.
 */
#include "model/Identifiers.h"
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/plugin/NonAraFixtures.h"
#include "ui/editor/TestEditorView.h"
#include "ui/toolbar/LabeledComboToolbarItem.h"
#include "ui/toolbar/ZernoToolbarFactory.h"

#include <gtest/gtest.h>

namespace
{
using testnonara::PreparedProcessor;
using testview::TestView;

/** A view whose track "Keys" has edited notes analysed with "general", behind the
    track "Capture". */
struct ReanalysisQuestionGuiTest : public ::testing::TestWithParam<bool>
{
    ReanalysisQuestionGuiTest()
    {
        model().addGroup ("Keys", "Keys", 0xff30f080);
        model().setGroupString (keys(), IDs::PitchAlgoName, "general");
        model().setGroupBool (keys(), IDs::NotesEdited, true);
        prepared.state().getSettings().setAlgoName ("general");
        view.selectEditingTrack ("Keys");
        view.getToolbar().setAlgorithm ("general");
    }

    PitchModel& model() { return prepared.model(); }
    // The index is looked up by name on each call, since removing a track shifts it.
    int keys() { return prepared.groupIndex ("Keys"); }

    juce::ComboBox& algorithmCombo()
    {
        auto* item = dynamic_cast<LabeledComboToolbarItem*> (view.getToolbar().getItemComponent (ZernoToolbarFactory::algorithmItem));
        jassert (item != nullptr);
        return item->getComboBox();
    }

    /** The user picks an algorithm in the toolbar, and the question comes up. */
    juce::AlertWindow& choose (const juce::String& algorithm)
    {
        // sendNotificationSync runs the combo's listeners before setText returns, so the question
        // is already open on the next line.
        algorithmCombo().setText (algorithm, juce::sendNotificationSync);
        auto* question = dynamic_cast<juce::AlertWindow*> (view.getConfirmationWindow());
        jassert (question != nullptr);
        return *question;
    }

    void answer (const juce::String& buttonText) { ASSERT_TRUE (view.answerQuestion (buttonText)); }

    PreparedProcessor prepared;
    // The parameter selects ARA mode for the view.
    TestView view { prepared.processor, prepared.state(), GetParam() };
};

TEST_P (ReanalysisQuestionGuiTest, TheQuestionNamesTheTrackInTheAraModeOnly)
{
    auto& question = choose ("grand piano");
    // Only the ARA text names the track.
    EXPECT_EQ (question.getName(), GetParam() ? "Are you sure you want to generate new Notes for:\n    'Keys' ? "
                                              : "Are you sure you want to generate new Notes for this track?");
    EXPECT_EQ (question.getAlertType(), juce::MessageBoxIconType::QuestionIcon);
    noteeditortest::writeSnapshot (question.createComponentSnapshot (question.getLocalBounds()),
                                   GetParam() ? "reanalysis-question-ara" : "reanalysis-question");
    // The question is closed so that no window stays open after the test.
    answer ("No");
}

TEST_P (ReanalysisQuestionGuiTest, NoPutsTheAlgorithmBackAndChangesNothing)
{
    choose ("grand piano");
    answer ("No");

    // No leaves the combo, the track and the settings all on "general".
    EXPECT_EQ (algorithmCombo().getText(), "general");
    EXPECT_EQ (model().getGroupString (keys(), IDs::PitchAlgoName), "general");
    EXPECT_EQ (prepared.state().getSettings().getAlgoName(), "general");
}

TEST_P (ReanalysisQuestionGuiTest, YesSwitchesTheTrackFoundAgainByItsName)
{
    choose ("guitar dist");

    // While the question is open, the track ahead of it goes: its index changes.
    model().removeGroup ("Capture");
    // Capture goes while the question is open, so Keys moves to index 0. Yes must find the track
    // by its name, not by the index it had when the question was asked.
    ASSERT_EQ (keys(), 0);
    answer ("Yes");

    EXPECT_EQ (model().getGroupString (keys(), IDs::PitchAlgoName), "guitar dist");
    EXPECT_EQ (prepared.state().getSettings().getAlgoName(), "guitar dist");
    EXPECT_EQ (model().getAlgorithmName(), "guitar dist");
    EXPECT_EQ (algorithmCombo().getText(), "guitar dist");
}

// Each test name gets the suffix Ara or NonAra from its parameter.
INSTANTIATE_TEST_SUITE_P (BothModes, ReanalysisQuestionGuiTest, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& paramInfo) { return paramInfo.param ? "Ara" : "NonAra"; });
} // namespace
