/*
 * Tests how the note editor, set to edit one track with two note regions, handles preview notes,
 * layer activation, renames, colour and range changes, model settings, playhead updates and zoom
 * callbacks. The constructor builds the track and makes it the editing track, and the tests then
 * find the per-region layers through keys of the form track|source:kind built by key. Each test
 * drives the editor or one of the fixture's models directly. It then checks the resulting layer,
 * keyboard state, view range or painted pixel.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/piano/PianoVertical.h"
#include "support/model/SongModelFixtures.h"

using namespace noteeditortest;

namespace
{
/** The fixture's editor with two regions of one track: [0, 5] and [6, 8] seconds. */
struct NoteEditorTracksTest : public NoteEditorFixture
{
    NoteEditorTracksTest()
    {
        // The two results are the sources the tests address as region1 and region2, in this order.
        addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }, 0.0, 0.0, 5.0), makeResult ({ { 0.5f, 1.0f, 64 } }, 6.0, 0.0, 2.0) });
        editor.setEditingTrack (track);
    }

    // Builds a registered layer key such as track + "|region1:midi"; the tests pass "midi" for
    // note layers.
    static juce::String key (const char* source, const char* kind) { return juce::String (track) + "|" + source + ":" + kind; }

    // Collects the key of every layer the editor has registered, so a test can check all of them
    // after a rename.
    std::vector<juce::String> layerKeys() const
    {
        std::vector<juce::String> keys;

        for (const auto& layer : editor.getRegisteredLayers())
            keys.push_back (layer->key);

        return keys;
    }
};
} // namespace

TEST_F (NoteEditorTracksTest, PreviewSoundsOneNoteAtATime)
{
    // Only one preview note sounds: each call releases the previous note on channel 1 before
    // starting the new one.
    editor.previewNote (60);
    EXPECT_TRUE (keyboardState.isNoteOn (1, 60));
    editor.previewNote (62);
    EXPECT_FALSE (keyboardState.isNoteOn (1, 60));
    EXPECT_TRUE (keyboardState.isNoteOn (1, 62));
    // An out-of-range number still releases the sounding note and is stored as given (-99 here),
    // so a later 62 starts again.
    editor.previewNote (-99);
    EXPECT_FALSE (keyboardState.isNoteOn (1, 62));
    EXPECT_EQ (editor.getPreviewNoteNumber(), -99);
    editor.previewNote (62);
    EXPECT_TRUE (keyboardState.isNoteOn (1, 62)) << "the same note again starts again";
    // 128 is also outside the MIDI range; the mask 0xffff covers all 16 channels, so 62 must sound
    // on none of them.
    editor.previewNote (128);
    EXPECT_FALSE (keyboardState.isNoteOnForChannels (0xffff, 62));
}

TEST_F (NoteEditorTracksTest, ASourceKeyActivatesItsNoteLayer)
{
    // A source name selects that region's midi layer on the editing track.
    editor.activateSourceLayer ("region2");
    EXPECT_EQ (editor.getActiveLayer(), noteLayer (key ("region2", "midi")).get());
    editor.activateSourceLayer ("region1");
    EXPECT_EQ (editor.getActiveLayer(), noteLayer (key ("region1", "midi")).get());
    // An unknown source name leaves region1 active.
    editor.activateSourceLayer ("no such region");
    EXPECT_EQ (editor.getActiveLayer(), noteLayer (key ("region1", "midi")).get());

    // What the command table asks of the active layer.
    EXPECT_EQ (editor.getNumSelectedNotes(), 0);
    EXPECT_FALSE (editor.canEditSelection());
    const auto layer = noteLayer (key ("region1", "midi"));
    // Selecting the earliest note by start time in the active layer is enough for the editor's
    // selection count and canEditSelection to change.
    layer->selectNote (layer->getNoteList()->byStart.front().get(), false);
    EXPECT_EQ (editor.getNumSelectedNotes(), 1);
    EXPECT_TRUE (editor.canEditSelection());
}

TEST_F (NoteEditorTracksTest, RenamesReachTheLayerKeys)
{
    // Only the renamed source's layer changes key, and the old key no longer resolves.
    editor.layerRenamed (track, "region2", "take2");
    EXPECT_NE (noteLayer (key ("take2", "midi")), nullptr);
    EXPECT_EQ (editor.findLayer (key ("region2", "midi")), nullptr);

    // A rename of another group changes nothing here; renaming the editing track rewrites the
    // prefix of every registered key, and the editing track follows.
    editor.groupRenamed ("Other", "Guitar");
    editor.groupRenamed (track, "Keys");

    for (const auto& layerKey : layerKeys())
        EXPECT_TRUE (layerKey.startsWith ("Keys|")) << layerKey;

    EXPECT_EQ (editor.getEditingTrack(), juce::String (track)) << "the view renames the editing track";
}

TEST_F (NoteEditorTracksTest, ColourAndRangesReachTheSourcesLayers)
{
    // The colour reaches only the named source's layer.
    editor.layerColourChanged (track, "region2", (std::int32_t) 0xff20a040);
    EXPECT_EQ (noteLayer (key ("region2", "midi"))->getColour(), juce::Colour (0xff20a040));
    EXPECT_NE (noteLayer (key ("region1", "midi"))->getColour(), juce::Colour (0xff20a040));

    // Playback range becomes 7–9 s and source range 0.5–2.5 s, so the time offset is playbackStart
    // − sourceStart = 7.0 − 0.5 = 6.5.
    editor.layerPlaybackRangeChanged (track, "region2", 6.0, 7.0, 9.0);
    editor.layerSourceRangeChanged (track, "region2", 0.0, 0.5, 2.5);
    const auto layer = noteLayer (key ("region2", "midi"));
    EXPECT_EQ (layer->playbackStart, 7.0);
    EXPECT_EQ (layer->sourceStart, 0.5);
    EXPECT_FLOAT_EQ (layer->getTimeOffset(), 6.5f);

    // Other tracks are not ours.
    editor.layerColourChanged ("Other", "region1", (std::int32_t) 0xff20a040);
    EXPECT_NE (noteLayer (key ("region1", "midi"))->getColour(), juce::Colour (0xff20a040));
}

TEST_F (NoteEditorTracksTest, ASensitivityChangeKeepsTheUsersEdits)
{
    const auto layer = noteLayer (key ("region1", "midi"));
    const auto list = layer->getNoteList();
    list->insert (testnotes::makeNote (3.0f, 4.0f, 67)); // an edit
    // Replacing the model's stored list with an empty one makes any re-decode visible in the
    // checks below.
    pitchModel.getLayer (juce::String (track) + "|region1")->notes = makeNoteList ({});

    // Changing the onset threshold to 0.65 updates the decoder's parameters but keeps the edited
    // list object, which is then written back to the model.
    pitchModel.setNoteStart (trackIndex (track), 0.65f, false);
    EXPECT_EQ (layer->getNoteList(), list) << "not decoded again";
    EXPECT_EQ (layer->getNoteList()->byStart.size(), 2u);
    EXPECT_EQ (pitchModel.getLayer (juce::String (track) + "|region1")->notes, list) << "the edited list is stored";
    EXPECT_FLOAT_EQ (layer->getDecoder()->getParameters().onsetThreshold, 0.65f);
}

TEST_F (NoteEditorTracksTest, RowShadingFollowsTheModelSetting)
{
    // With shading on, the top pixel row in C8's band is drawn in a row colour that differs from
    // the black background seen once shading is off.
    viewModel.setVisibleNoteRange ({ 0.0, 792.0 }); // y 5 is C8, a white key
    EXPECT_EQ (pixel (700, 5), juce::Colour (0xff25282b));
    // Index 2 turns shading on or off by its value; index 3 leaves it off, and index 2 with 1.0
    // turns it back on.
    editor.modelSettingChanged (2, 0.0f, {});
    EXPECT_FALSE (editor.isRowShading());
    EXPECT_EQ (pixel (700, 5), juce::Colours::black);
    editor.modelSettingChanged (3, 1.0f, {});
    EXPECT_FALSE (editor.isRowShading());
    editor.modelSettingChanged (2, 1.0f, {});
    EXPECT_TRUE (editor.isRowShading());
}

TEST_F (NoteEditorTracksTest, ThePlayheadIsFollowedUnlessAButtonIsHeld)
{
    // The vertical piano takes its sharp or flat spelling from playhead updates; it is detached at
    // the end before it is destroyed.
    PianoVertical piano { editor, pitchModel, keyboardState };
    editor.setVerticalPiano (&piano);
    KeySignatureEntry sharps, flats;
    flats.time = 50.0;
    flats.usesFlats = 1;
    // The song state holds two key signatures, sharps from the start and flats from 50 s, so a
    // playhead at 55 s falls in the flats one.
    const auto block = testsupport::makeSongStateBlock (1, 960, sharps, { sharps, flats }, {});
    juce::MemoryInputStream in (block, false);
    ASSERT_TRUE (songModel.readState (in));

    viewModel.followMode = ViewModel::followPage;
    editor.updatePlayhead (55.0);
    EXPECT_TRUE (viewModel.getVisibleTimeRange().contains (55.0));
    EXPECT_TRUE (piano.isUsingFlats());

    // While a follow hold is raised the view stays put, yet the piano still switches back to
    // sharps for 20 s.
    viewModel.raiseFollowHold();
    editor.updatePlayhead (20.0);
    EXPECT_FALSE (viewModel.getVisibleTimeRange().contains (20.0)) << "held";
    EXPECT_FALSE (piano.isUsingFlats());
    viewModel.lowerFollowHold();

    // A hidden editor does not move the view either.
    editor.setVisible (false);
    editor.updatePlayhead (80.0);
    EXPECT_FALSE (viewModel.getVisibleTimeRange().contains (80.0)) << "hidden";
    editor.setVerticalPiano (nullptr);
}

TEST_F (NoteEditorTracksTest, ScrollBarsHearOfZoomAndShownLayers)
{
    std::vector<std::pair<double, double>> zooms;
    std::vector<bool> shown;
    // The callbacks record every notification in order; only the latest one is checked.
    editor.onZoomChanged = [&] (double x, double y) { zooms.emplace_back (x, y); };
    editor.onShownLayersChanged = [&] (bool any) { shown.push_back (any); };

    viewModel.setVisibleNoteRange ({ 0.0, 396.0 });
    ASSERT_FALSE (zooms.empty());
    EXPECT_EQ (zooms.back(), std::make_pair (0.1, 0.5));

    // Hiding both midi layers leaves nothing shown, and a visibility change for the midi kind on
    // this track shows them again.
    editor.hideLayer (key ("region1", "midi"));
    editor.hideLayer (key ("region2", "midi"));
    ASSERT_FALSE (shown.empty());
    EXPECT_FALSE (shown.back());
    editor.layerVisibilityChanged (track, PitchModel::midiKind, true);
    EXPECT_TRUE (shown.back());
}
