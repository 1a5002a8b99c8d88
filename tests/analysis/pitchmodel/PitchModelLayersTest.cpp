/*
 * Tests how PitchModel stores per-region note results and spectrograms under group and source
 * keys, and how storing filters and reports them. It also covers reuse of a result for another
 * region of the same audio, range changes and renames, and the controller requests made for
 * missing layers. TestSpectrogram is a fixed-size SpectrogramBase with no content.
 * PitchModelLayers starts each test with groups T and U and no recorded calls.
 */
#include "analysis/pitchmodel/PitchModel.h"
#include "model/Identifiers.h"
#include "support/analysis/NoteListFixtures.h"
#include "support/analysis/PitchModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace
{
class TestSpectrogram : public SpectrogramBase
{
public:
    TestSpectrogram() : SpectrogramBase ("spec", 0) {}
    int32_t getNumRows() const override { return 96; }
    int32_t getBinsPerSemitone() const override { return 9; }
    int32_t timeToColumn (double) const override { return 0; }
    double getColumnDuration() const override { return 0.01; }
};

struct PitchModelLayers : public PitchModelFixture
{
    PitchModelLayers()
    {
        model.addGroup ("T", "T", 0);
        model.addGroup ("U", "U", 0);
        takeCalls();
    }
};
} // namespace

TEST (PitchModelKeys, SplitLayerKey)
{
    // A key is group, '|', source and an optional ':kind'. Only the first '|' splits, and a known
    // kind word after the last ':' is split off, so "notakind" stays in the source.
    const std::pair<const char*, std::vector<juce::String>> cases[] = {
        { "Track", { "Track" } },
        { "T|mod~1.00", { "T", "mod~1.00" } },
        { "T|mod~1.00:midi", { "T", "mod~1.00", "midi" } },
        { "T|a:b:spec", { "T", "a:b", "spec" } },
        { "T|clip.wav:notakind", { "T", "clip.wav:notakind" } },
        { "T|x|y:onset", { "T", "x|y", "onset" } },
    };

    for (const auto& [key, expected] : cases)
        EXPECT_EQ (PitchModel::splitLayerKey (key), juce::StringArray (expected.data(), (int) expected.size())) << key;

    // Kind 2 gives "midi" and 4 gives an empty word. Kind words are matched case-sensitively.
    EXPECT_EQ (PitchModel::kindWord (2), "midi");
    EXPECT_EQ (PitchModel::kindWord (4), "");
    EXPECT_TRUE (PitchModel::isLayerKind ("pitch"));
    EXPECT_FALSE (PitchModel::isLayerKind ("Pitch"));
}

TEST_F (PitchModelLayers, LookupsAcceptViewKeysAndKeepNoteAndSpectrogramEntriesApart)
{
    auto result = makeResult ({ { 0, 1, 60 } });
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, result);
    auto spectrogram = std::make_shared<TestSpectrogram>();
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, spectrogram);
    model.storeSpectrogramLayer ({ "b~0.00", "", 0, 1 }, std::make_shared<TestSpectrogram>());

    // Note lookups accept the bare key and the ':midi' view key, but an unknown suffix finds
    // nothing. The spectrogram stored with an empty group name is not found.
    EXPECT_EQ (model.getLayer ("T|a~0.00"), result);
    EXPECT_EQ (model.getLayer ("T|a~0.00:midi"), result);
    EXPECT_EQ (model.getLayer ("T|a~0.00:other"), nullptr);
    EXPECT_EQ (model.getSpectrogramLayer ("T", "a~0.00"), spectrogram);
    EXPECT_EQ (model.getSpectrogramLayer ("", "b~0.00"), nullptr);
}

TEST_F (PitchModelLayers, StoringAResultFiltersAndNotifiesButLeavesTheEditedFlag)
{
    model.setNoteStart (0, 0.5f, true);
    model.setNotesEdited (0, true);
    takeCalls();

    // Another region's analysis or a saved project's notes: the track's edits elsewhere stay.
    auto result = makeResult ({ { 0, 1, 60, 0.9f }, { 1, 2, 61, 0.3f } });
    // Storing applies the group's NoteStart 0.5 as threshold and parks the 0.3 note. It reports
    // one shown note and leaves NotesEdited set.
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, result);

    EXPECT_FLOAT_EQ (result->threshold, 0.5f);
    EXPECT_EQ (result->notes->byStart.size(), 1u);
    EXPECT_THAT (takeCalls(), ElementsAre ("layerNotesChanged T|a~0.00 1 0"));
    EXPECT_TRUE (model.getGroupBool (0, IDs::NotesEdited));

    // Storing the empty result for b reports nothing.
    model.storeNoteLayer ({ "b~0.00", "T", 0, 0 }, makeResult ({}));
    EXPECT_TRUE (takeCalls().empty());
    EXPECT_TRUE (model.getGroupBool (0, IDs::NotesEdited));
}

TEST_F (PitchModelLayers, ReanalysingATrackClearsItsEditedFlagOnly)
{
    model.setNotesEdited (0, true);
    model.setNotesEdited (1, true);
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, makeResult ({ { 0, 1, 60, 0.9f } }));
    takeCalls();

    // Only T's flag is cleared, reported once, and the controller is asked to track T's notes.
    model.reanalyseGroup ("T");

    EXPECT_THAT (recorder.calls, ElementsAre ("notesEditedChanged T 0"));
    EXPECT_THAT (controller.requests, ElementsAre ("track notes T"));
    EXPECT_FALSE (model.getGroupBool (0, IDs::NotesEdited));
    EXPECT_TRUE (model.getGroupBool (1, IDs::NotesEdited));
}

TEST_F (PitchModelLayers, SpectrogramNoticeOnlyWhenShown)
{
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    EXPECT_TRUE (takeCalls().empty());

    model.setLayerVisible (0, PitchModel::spectrogramKind, true);
    takeCalls();
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    model.storeSpectrogramLayer ({ "b~0.00", "T", 1, 1 }, nullptr);
    EXPECT_THAT (takeCalls(), ElementsAre ("spectrogramLayerChanged T|a~0.00 1"));
}

TEST_F (PitchModelLayers, SecondRegionOfTheSameAudioReusesAResult)
{
    // Two results of the same audio modification exist; either may be reused, and both
    // carry the same matrix and notes.
    auto matrix = std::make_shared<Block2d<float>> (88, 10);

    for (const auto* source : { "mod~0.00", "mod~4.00" })
    {
        auto result = makeResult ({ { 0.5f, 1.5f, 60 } }, 0.0, 0.0, 10.0);
        result->activations["note"] = matrix;
        result->centsOffset = 12;
        model.storeNoteLayer ({ source, "T", 1, 0 }, result);
    }

    takeCalls();
    // Same group and the same source part before '~', so a stored result is copied instead of
    // requested. The copy keeps the matrix and cents offset, takes the new playback start and gets
    // its own note list.
    model.updateRegion ("T", "mod~8.00", 8.0, 18.0, 0.0, 10.0);

    EXPECT_THAT (takeCalls(), ElementsAre ("layerNotesChanged T|mod~8.00 1 0", "layerAdded T mod~8.00 8 18"));
    EXPECT_TRUE (controller.requests.empty());

    const auto copy = model.getLayer ("T|mod~8.00");
    const auto original = model.getLayer ("T|mod~0.00");
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->activations.at ("note"), matrix);
    EXPECT_EQ (copy->centsOffset, 12);
    EXPECT_DOUBLE_EQ (copy->playbackStart, 8.0);
    ASSERT_EQ (copy->notes->byStart.size(), 1u);
    EXPECT_NE (copy->notes, original->notes);

    // The original note keeps velocity 0.5, so the copy's events are separate objects.
    copy->notes->byStart.front()->storeVelocity (0.9f);
    EXPECT_FLOAT_EQ (original->notes->byStart.front()->loadVelocity(), 0.5f);

    // Another group, or another modification whose ID holds "~", needs its own analysis.
    model.updateRegion ("U", "mod~8.00", 8.0, 18.0, 0.0, 10.0);
    model.updateRegion ("T", "mod~x~1.00", 1.0, 2.0, 0.0, 1.0);
    EXPECT_THAT (controller.requests, ElementsAre ("notes U mod~8.00", "notes T mod~x~1.00"));
}

TEST_F (PitchModelLayers, UpdatingAKnownRegionResetsItsWindowWithoutRequests)
{
    model.setLayerVisible (0, PitchModel::spectrogramKind, true);
    model.storeNoteLayer ({ "a~2.00", "T", 1, 0 }, makeResult ({ { 0, 1, 60 }, { 5, 6, 61 } }, 2.0, 0.0, 10.0));
    model.storeSpectrogramLayer ({ "a~2.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    takeCalls();

    // The known region is refiltered to the new window, leaving one note, and its shown
    // spectrogram is reported. No requests go out.
    model.updateRegion ("T", "a~2.00", 2.0, 4.0, 0.0, 2.0);

    EXPECT_THAT (takeCalls(), ElementsAre ("layerNotesChanged T|a~2.00 1 0", "spectrogramLayerChanged T|a~2.00 1",
                                           "layerAdded T a~2.00 2 4"));
    EXPECT_TRUE (controller.requests.empty());
    EXPECT_EQ (model.getLayer ("T|a~2.00")->notes->byStart.size(), 1u);

    // An unknown region asks for notes and, since T shows spectrograms, for a spectrogram.
    model.updateRegion ("T", "new~0.00", 0.0, 1.0, 0.0, 1.0);
    EXPECT_THAT (controller.requests, ElementsAre ("notes T new~0.00", "spec T new~0.00"));
}

TEST_F (PitchModelLayers, RangeChangesAndRenames)
{
    // For a source with no layers, the playback change is silent but the source range change still
    // reports.
    model.setLayerPlaybackRange ("T", "none", 0.0, 1.0, 2.0);
    model.setLayerSourceRange ("T", "none", 0.0, 1.0, 2.0);
    EXPECT_THAT (takeCalls(), ElementsAre ("layerSourceRangeChanged T none 0 1 2"));

    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, makeResult ({ { 0, 1, 60 } }));
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    takeCalls();

    model.setLayerPlaybackRange ("T", "a~0.00", 0.0, 3.0, 4.0);
    EXPECT_THAT (takeCalls(), ElementsAre ("layerPlaybackRangeChanged T a~0.00 0 3 4"));
    EXPECT_DOUBLE_EQ (model.getSpectrogramLayer ("T", "a~0.00")->playbackStart, 3.0);

    // Renaming to the same name returns false and is silent. A real rename moves both the note and
    // the spectrogram entries.
    EXPECT_FALSE (model.getLayerMap().renameSource ("T", "a~0.00", "a~0.00"));
    model.renameLayer ("T", "a~0.00", "a~0.00");
    model.renameLayer ("T", "a~0.00", "a~3.00");
    EXPECT_THAT (takeCalls(), ElementsAre ("layerRenamed T a~0.00 a~3.00"));
    EXPECT_NE (model.getLayer ("T|a~3.00"), nullptr);
    EXPECT_NE (model.getSpectrogramLayer ("T", "a~3.00"), nullptr);
    EXPECT_EQ (model.getLayer ("T|a~0.00"), nullptr);
}

TEST_F (PitchModelLayers, RequestsForMissingLayersReachTheController)
{
    controller.regionKeys["T"] = { "T|a~0.00", "T|b~1.00" };
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, makeResult ({}));
    takeCalls();

    // Only listed regions that lack a layer are requested, and an empty group requests nothing.
    // Neither region has a spectrogram yet, so both are requested.
    model.requestMissingNoteLayers ("T");
    model.requestMissingNoteLayers ("");
    model.requestMissingSpectrograms ("T");
    EXPECT_THAT (controller.requests, ElementsAre ("notes T b~1.00", "spec T a~0.00", "spec T b~1.00"));

    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    model.storeNoteLayer ({ "c~0.00", "T", 1, 0 }, makeResult ({}));
    takeCalls();
    // Reanalysing drops T's note layers but keeps its spectrograms.
    model.reanalyseGroup ("T");
    EXPECT_THAT (controller.requests, ElementsAre ("track notes T"));
    EXPECT_EQ (model.getLayer ("T|c~0.00"), nullptr);
    EXPECT_NE (model.getSpectrogramLayer ("T", "a~0.00"), nullptr);

    // With callbacks removed, the request reaches nothing and the list stays at one.
    model.setCallbacks (nullptr);
    model.requestMissingNoteLayers ("T");
    EXPECT_TRUE (controller.requests.size() == 1);
}

TEST_F (PitchModelLayers, LayerColourRedrawsAShownSpectrogramAndDropsAHiddenOne)
{
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, makeResult ({}));
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    takeCalls();

    // The hidden spectrogram is dropped rather than redrawn, and the repeat with the same colour
    // is silent.
    model.setLayerColour ("T", "a~0.00", 7);
    model.setLayerColour ("T", "a~0.00", 7);
    EXPECT_THAT (takeCalls(), ElementsAre ("layerColourChanged T a~0.00 7"));
    EXPECT_EQ (model.getSpectrogramLayer ("T", "a~0.00"), nullptr);

    model.setLayerVisible (0, PitchModel::spectrogramKind, true);
    model.storeSpectrogramLayer ({ "a~0.00", "T", 1, 1 }, std::make_shared<TestSpectrogram>());
    takeCalls();
    // A shown spectrogram is requested again for the new colour.
    model.setLayerColour ("T", "a~0.00", 8);
    EXPECT_THAT (controller.requests, ElementsAre ("spec T a~0.00"));
}

TEST_F (PitchModelLayers, RaisingTheSensitivityRefiltersTheGroupsLayers)
{
    controller.regionKeys["T"] = { "T|a~0.00", "T|b~0.00" };
    model.storeNoteLayer ({ "a~0.00", "T", 1, 0 }, makeResult ({ { 0, 1, 60, 0.65f } }));
    model.storeNoteLayer ({ "b~0.00", "T", 1, 0 }, makeResult ({ { 0, 1, 60, 0.95f } }));
    takeCalls();

    // Raising NoteStart to 0.7 refilters each listed layer. a's 0.65 note is parked and reported.
    // b's 0.95 note stays, so b is not reported.
    model.setNoteStart (0, 0.7f, true);

    EXPECT_THAT (takeCalls(), ElementsAre ("layerNotesFiltered T T|a~0.00", "groupSettingChanged T 2 1 0.7 "));
    EXPECT_TRUE (model.getLayer ("T|a~0.00")->notes->byStart.empty());

    // The same value again refilters nothing.
    model.setNoteStart (0, 0.7f, true);
    EXPECT_TRUE (takeCalls().empty());
}
