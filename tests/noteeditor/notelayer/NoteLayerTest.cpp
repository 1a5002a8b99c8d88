#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/notelayer/NoteLayerActions.h"

using namespace noteeditortest;

namespace
{
struct NoteLayerTest : public NoteEditorFixture
{
    /** The layer of one region playing from the song's start, with the whole note axis shown. */
    std::shared_ptr<NoteLayer> showNotes (std::initializer_list<TestNote> notes, juce::uint32 colour = 0xff3070c0)
    {
        addTrack (track, { makeResult (notes) }, colour);
        editor.setEditingTrack (track);
        editor.setViewRect ({ 0, 0, 100, 792 });
        return noteLayer (juce::String (track) + "|region1:midi");
    }

    NoteEvent* note (const NoteLayer& layer, int index) const { return layer.getNoteList()->byStart[(size_t) index].get(); }

    /** The editor pixel of a song time and the middle row of a pitch (80 px/s, 9 px per key). */
    static juce::Point<int> at (float seconds, int pitch) { return { juce::roundToInt (seconds * 80.0f), 976 - 9 * pitch }; }
};
} // namespace

TEST_F (NoteLayerTest, ColoursComeFromTheNoteColour)
{
    struct Case
    {
        juce::uint32 given, stored, contrast;
        float selectedBrightness;
    };

    // Selected notes are drawn at brightness 0.8 unless the stored colour lies within 0.2
    // of it: then 0.3 darker (bright colours) or brighter (dark ones).
    const Case cases[] = {
        { 0xffffffff, 0xffe7e7e7, 0xffffff00, 0.606f }, // very bright: toned down; grey: yellow outlines
        { 0xff808080, 0xff808080, 0xffffff00, 0.8f },
        { 0xff3070c0, 0xff3070c0, 0xffff0000, 0.453f },
        { 0xff808478, 0xff808478, 0xffffff00, 0.8f },   // near grey (within 0.05) counts as grey
        { 0xffc9ac5c, 0xffc9ac5c, 0xffff0000, 0.488f }, // the default colour, at 0.79
        { 0xffe7e7e7, 0xffd3d3d3, 0xffffff00, 0.527f },
        { 0xff000000, 0xff000000, 0xffffff00, 0.8f },
        { 0xff0000ff, 0xff0000e7, 0xffff0000, 0.606f }, // a pure hue keeps its hue
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.given).toStdString());
        NoteLayer layer ("T|a:midi", (std::int32_t) c.given, nullptr, &editor, &songModel, &pitchModel, &undoManager);
        const auto stored = layer.getColour();
        const auto selected = layer.getSelectedColour();
        EXPECT_EQ (stored.getARGB(), c.stored);
        EXPECT_EQ (layer.getContrastColour().getARGB(), c.contrast);
        EXPECT_NEAR (selected.getBrightness(), c.selectedBrightness, 0.01f);
        EXPECT_GE (std::abs (selected.getBrightness() - stored.getBrightness()), 0.19f) << "a selection must show";
        EXPECT_NEAR (selected.getHue(), stored.getHue(), 0.01f);
        EXPECT_EQ (selected.getAlpha(), 255);
    }

    NoteLayer transparent ("T|a:midi", 0x003070c0, nullptr, &editor, &songModel, &pitchModel, &undoManager);
    EXPECT_EQ (transparent.getSelectedColour().getAlpha(), 0);

    // White notes draw in the toned-down colour.
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 } }, 0xffffffff);
    EXPECT_EQ (pixel (90, 436).getARGB(), 0xffe7e7e7u);
}

TEST_F (NoteLayerTest, TheHitIsTheLatestStartingNoteAndASelectedOneFirst)
{
    const auto layer = showNotes ({ { 1.0f, 3.0f, 60 }, { 2.0f, 4.0f, 60 }, { 2.0f, 4.0f, 62 } });
    auto* earlier = note (*layer, 0);
    auto* later = note (*layer, 1);
    ASSERT_EQ (earlier->startTime, 1.0f);
    ASSERT_EQ (later->pitch, 60);

    EXPECT_EQ (layer->getNoteAt (at (2.5f, 60)), later);
    EXPECT_EQ (layer->getNoteAt (at (1.5f, 60)), earlier);
    EXPECT_EQ (layer->getNoteAt (at (4.5f, 60)), nullptr) << "the end is outside";
    EXPECT_EQ (layer->getNoteAt (at (2.5f, 61)), nullptr);
    EXPECT_EQ (layer->getNoteAt ({ 200, 900 }), nullptr) << "off the axis";

    layer->selectNote (earlier, true);
    EXPECT_EQ (layer->getNoteAt (at (2.5f, 60)), earlier);

    // Notes are found at their song time: the region now starts 10 s later.
    layer->playbackRangeChanged (0.0, 10.0, 110.0);
    EXPECT_FALSE (layer->hasSelection()) << "a moved region drops the selection";
    EXPECT_EQ (layer->getNoteAt (at (2.5f, 60)), nullptr);
    viewModel.setVisibleTimeRange ({ 10.0, 20.0 });
    EXPECT_EQ (layer->getNoteAt (at (2.5f, 60)), later);
}

TEST_F (NoteLayerTest, TheRubberBandCatchesNotesItTouches)
{
    const auto layer = showNotes ({ { 0.5f, 1.0f, 60 }, { 1.0f, 2.0f, 62 }, { 2.6f, 3.0f, 61 }, { 1.5f, 2.0f, 64 } });

    // Keys 60 to 62, 1 s to 2.5 s: the first note ends where the band starts, the third starts after it.
    const auto band = juce::Rectangle<int>::leftTopRightBottom (80, 976 - 9 * 62, 200, 976 - 9 * 60);
    const auto caught = layer->getNotesInRectangle (band);
    ASSERT_EQ (caught.size(), 2u);
    EXPECT_EQ (caught[0]->pitch, 60);
    EXPECT_EQ (caught[1]->pitch, 62);
}

TEST_F (NoteLayerTest, SelectionKeepsStartOrderWithoutDuplicates)
{
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 }, { 2.0f, 3.0f, 61 }, { 3.0f, 4.0f, 62 }, { 4.0f, 5.0f, 63 } });
    auto* second = note (*layer, 1);

    layer->selectNote (note (*layer, 3), false);
    layer->selectNote (note (*layer, 0), false);
    layer->selectNote (note (*layer, 0), false);
    ASSERT_EQ (layer->getNumSelected(), 2);
    EXPECT_EQ (layer->getSelectedNotes()[0], note (*layer, 0));

    layer->selectNextNote (second, false);
    EXPECT_EQ (layer->getSelectedNotes(), (std::vector<NoteEvent*> { note (*layer, 2) }));
    layer->selectNextNote (note (*layer, 2), true);
    EXPECT_EQ (layer->getNumSelected(), 2);
    layer->selectNextNote (note (*layer, 3), false);
    EXPECT_EQ (layer->getNumSelected(), 2) << "nothing after the last note";

    layer->selectPreviousNote (second, false);
    EXPECT_EQ (layer->getSelectedNotes(), (std::vector<NoteEvent*> { note (*layer, 0) }));
    layer->selectPreviousNote (note (*layer, 0), false);
    EXPECT_EQ (layer->getNumSelected(), 1) << "nothing before the first note";

    NoteEvent stranger;
    layer->selectNextNote (&stranger, false);
    EXPECT_EQ (layer->getSelectedNotes(), (std::vector<NoteEvent*> { note (*layer, 0) })) << "a note not in the list starts at the first";

    layer->deselectNotes ({ note (*layer, 0), note (*layer, 2) });
    EXPECT_FALSE (layer->hasSelection());
}

TEST_F (NoteLayerTest, ANewNoteListStartsAFreshHistory)
{
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 } });
    layer->selectNote (note (*layer, 0), false);
    undoManager.beginNewTransaction ("Add Note");
    undoManager.perform (new NoteLayer::AddNoteEventAction (layer->getNoteList(), testnotes::noteAt (3.0f, 4.0f, 60)));
    ASSERT_TRUE (undoManager.canUndo());

    const auto list = makeNoteList ({ { 1.0f, 2.0f, 60 }, { 5.0f, 6.0f, 70 } });
    layer->setNoteList (list);
    EXPECT_FALSE (undoManager.canUndo());
    EXPECT_FALSE (layer->hasSelection());
    EXPECT_EQ (layer->getNoteList(), list);
    EXPECT_EQ (layer->seenChangeStamp, list->getChangeStamp());
}

TEST_F (NoteLayerTest, TrackSettingsReachTheDecoder)
{
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 } });
    const auto& parameters = layer->getDecoder()->getParameters();

    EXPECT_TRUE (layer->setParameter (1, 0.25f, {}));
    EXPECT_FLOAT_EQ (parameters.onsetThreshold, 0.25f);
    EXPECT_FALSE (layer->setParameter (1, 0.25f, {}));
    EXPECT_TRUE (layer->setParameter (7, 1.0f, {}));
    EXPECT_TRUE (parameters.pitchBends);
    EXPECT_FALSE (layer->setParameter (7, 2.0f, {}));
    EXPECT_FALSE (layer->setParameter (3, 1.0f, {}));
}

TEST_F (NoteLayerTest, NamesAndVelocityLinesNeedRoom)
{
    // 9 px high: a name in a wide note, none in a narrow one.
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 3.07f, 60 } });
    const auto fill = layer->getColour();

    const auto countOther = [&] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) != fill ? 1 : 0;

        return count;
    };

    auto image = paintToImage (editor);
    EXPECT_GT (countOther (image, { 82, 434, 76, 5 }), 0) << "the name C4";
    EXPECT_EQ (countOther (image, { 241, 434, 3, 5 }), 0) << "5.6 px wide: no name";

    // Velocity edit mode: no names; a velocity line only in notes more than 10 px high.
    editor.setVelocityEditMode (true);
    image = paintToImage (editor);
    EXPECT_EQ (countOther (image, { 82, 434, 76, 5 }), 0);

    editor.setViewRect ({ 0, 396, 100, 396 }); // 18 px per key: MIDI 60 is y 72 to 90
    image = paintToImage (editor);
    writeSnapshot (image, "note-layer-velocity-mode");
    EXPECT_EQ (image.getPixelAt (100, 80), layer->getSelectedColour()) << "velocity 0.5 of 74 px from x 83";
    EXPECT_EQ (image.getPixelAt (130, 80), fill) << "past half the note";
}

TEST_F (NoteLayerTest, SelectedNotesAndTheRubberBandAreDrawnOnTop)
{
    const auto layer = showNotes ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 64 } });
    layer->selectNote (note (*layer, 1), true);
    layer->setRubberBand (juce::Rectangle<int> (400, 300, 200, 100));

    const auto image = paintToImage (editor);
    writeSnapshot (image, "note-layer-selection-and-rubber-band");
    EXPECT_EQ (image.getPixelAt (250, 976 - 9 * 64), layer->getSelectedColour());
    EXPECT_EQ (image.getPixelAt (90, 976 - 9 * 60), layer->getColour());

    // The band: the note colour at alpha 26 over the rows, outlined in the lightened colour.
    const auto band = image.getPixelAt (500, 976 - 9 * 67);
    const auto expected = juce::Colour (0xff25282b).overlaidWith (layer->getColour().withAlpha ((juce::uint8) 26));
    EXPECT_NEAR (band.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (band.getBlue(), expected.getBlue(), 1);
    EXPECT_NE (image.getPixelAt (400, 350), image.getPixelAt (402, 350)) << "outline";

    // Without notes only the band is drawn, and nothing is hit.
    layer->setNoteList (std::make_shared<NoteEventList>());
    EXPECT_EQ (layer->getNoteAt (at (1.5f, 60)), nullptr);
    EXPECT_TRUE (layer->getNotesInRectangle ({ 0, 0, 800, 792 }).empty());
    EXPECT_EQ (pixel (120, 976 - 9 * 60), juce::Colour (0xff25282b));
}
