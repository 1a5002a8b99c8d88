/*
 * Checks the note editor's fixed note axis of 792 rows, nine per MIDI key from 21 to 108, how the
 * view rectangle is held inside it and kept in step with the view model, how layers are built and
 * shown as the pitch model's tracks, results and visibility settings change, the analysis progress
 * gauges, and what is painted. Pictures are painted into images and single pixels compared with
 * colours whose positions follow from 80 pixels per second and the nine rows per key. Many tests
 * use the fixture's editor unchanged, so they start with all rows shown over 0 to 10 s.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/editor/SpectrogramBlock2d.h"
#include "noteeditor/progress/ProgressGaugeGuiAttachment.h"
#include "support/MessageLoop.h"
#include "support/model/SongModelFixtures.h"

using namespace noteeditortest;

namespace
{
// A track colour that the note layers draw unchanged, so pixels can be matched exactly.
const juce::Colour trackColour { 0xff3070c0 }; // not bright enough to be toned down
// Background of a white key's rows.
const juce::Colour whiteKeyRow { 0xff25282b };
// Background of a black key's rows, slightly darker than a white key's.
const juce::Colour blackKeyRow { 0xff212326 };

/** An 88-row "note" matrix (row 0 is MIDI 21) with one pitch active over a span of columns. */
std::shared_ptr<Block2d<float>> activationsWith (int pitch, int firstColumn, int endColumn, float value, int columns = 4200)
{
    // Rows are pitches from MIDI 21 up, and columns are analysis frames; 4200 by default.
    auto matrix = std::make_shared<Block2d<float>> (88, columns);

    // Only the given pitch's row gets the value, over columns firstColumn to endColumn - 1.
    for (int c = firstColumn; c < endColumn; ++c)
        matrix->getRow (pitch - 21)[c] = value;

    return matrix;
}

/** A result with notes and a "note" activation matrix. */
std::shared_ptr<AAudioToPitch::OutputResults> resultWithActivations (std::initializer_list<TestNote> notes,
                                                                    double playbackStart = 0.0, double length = 100.0)
{
    auto result = makeResult (notes, playbackStart, 0.0, length);
    // MIDI 72 is fully active on columns 100 to 199, whatever notes the result holds.
    result->activations["note"] = activationsWith (72, 100, 200, 1.0f);
    return result;
}

void expectColour (juce::Colour actual, juce::Colour expected, const char* what)
{
    // Compares the whole ARGB value and prints both colours in readable form when they differ.
    EXPECT_EQ (actual.getARGB(), expected.getARGB()) << what << ": " << actual.toDisplayString (true) << " instead of "
                                                     << expected.toDisplayString (true);
}
} // namespace

//==============================================================================
TEST (NoteAxis, EveryKeyOwnsNineRows)
{
    // The top rows hold the highest key: MIDI p has rows 972 - 9p to 980 - 9p, so 108 owns rows 0
    // to 8 and 21 owns rows 783 to 791.
    const auto rowToMidi = NoteRows::makeNoteAxisRowToMidi();
    ASSERT_EQ (rowToMidi.size(), 792u);

    for (int pitch = 21; pitch <= 108; ++pitch)
        for (int row = 972 - 9 * pitch; row <= 980 - 9 * pitch; ++row)
            ASSERT_EQ (rowToMidi[(size_t) row], pitch) << "row " << row;
}

TEST_F (NoteEditorFixture, ConstructionSetsUpTheNoteAxis)
{
    EXPECT_EQ (viewModel.getNoteSpan(), 792.0);
    EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (0.0, 792.0));
    EXPECT_EQ (editor.getViewRect(), juce::Rectangle<double> (0.0, 0.0, 10.0, 792.0)) << "the 10 s of 100 s shown";
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
}

TEST_F (NoteEditorFixture, NoteNumberAndTooltipFollowTheRows)
{
    // Points above or below the 792 rows give -99, not the nearest key.
    EXPECT_EQ (editor.getNoteNumberAt ({ 5, 0 }), 108);
    EXPECT_EQ (editor.getNoteNumberAt ({ 5, 791 }), 21);
    EXPECT_EQ (editor.getNoteNumberAt ({ 5, -5 }), -99);
    EXPECT_EQ (editor.getNoteNumberAt ({ 5, 795 }), -99);
    EXPECT_DOUBLE_EQ (editor.getSemitoneHeight(), 9.0);

    EXPECT_EQ (editor.getTooltipAt ({ 10, 0 }), "") << "no tooltip before any layer";

    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }) });
    editor.setEditingTrack (track);
    // A view width of 100 is the whole timeline, so every tooltip point lies in the shown time.
    editor.setViewRect ({ 0, 0, 100, 792 });
    EXPECT_EQ (editor.getTooltipAt ({ 10, 0 }), "C8 (midi=108)");
    EXPECT_EQ (editor.getTooltipAt ({ 10, 8 }), "C8 (midi=108)");
    // y 9 is the first row of MIDI 107, since 108 owns rows 0 to 8.
    EXPECT_EQ (editor.getTooltipAt ({ 10, 9 }), "B7 (midi=107)");
    EXPECT_EQ (editor.getTooltipAt ({ 10, 900 }), "");

    // Spelled for the key in force at the time under the mouse.
    const auto state = testsupport::makeSongStateBlock (1, 960, KeySignatureEntry(), { KeySignatureEntry { 0.0, "F", "F Ionian", 1 } }, {});
    juce::MemoryInputStream in (state, false);
    ASSERT_TRUE (songModel.readState (in));
    EXPECT_EQ (editor.getTooltipAt ({ 10, 18 }), "Bb7 (midi=106)");
}

TEST_F (NoteEditorFixture, ViewRectStaysInsideTheDrawingSpaceInWholeValues)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<double> requested, expected;
    };

    // Heights run 0 to 792 and widths 0 to 100, positions become whole numbers, and a rectangle
    // past an edge is moved back inside before it is cut: 700 + 200 passes 792, so the top becomes
    // 592.
    const Case cases[] = {
        { "a height of 0 shows every row", { 0, 0, 100, 0 }, { 0, 0, 100, 792 } },
        { "held inside the bottom", { 0, 700, 100, 200 }, { 0, 592, 100, 200 } },
        { "halves round away from zero", { 0, 10.5, 100, 100 }, { 0, 11, 100, 100 } },
        { "above the top starts at 0", { 0, -10.5, 100, 100 }, { 0, 0, 100, 100 } },
        { "too tall and too wide is cut", { -5, 0, 300, 1000 }, { 0, 0, 100, 792 } },
        { "held inside the right", { 95, 0, 10, 792 }, { 90, 0, 10, 792 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.setViewRect (c.requested);
        EXPECT_EQ (editor.getViewRect(), c.expected);
        EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (c.expected.getY(), c.expected.getBottom()));
    }

    EXPECT_DOUBLE_EQ (editor.getScaleY(), 1.0);
    // Half the time and half the rows doubles both scales' detail, so each semitone is 18 pixels
    // high.
    editor.setViewRect ({ 0, 0, 50, 396 });
    EXPECT_DOUBLE_EQ (editor.getScaleX(), 0.5);
    EXPECT_DOUBLE_EQ (editor.getScaleY(), 0.5);
    EXPECT_EQ (editor.getNoteNumberAt ({ 0, 0 }), 108);
    EXPECT_DOUBLE_EQ (editor.getSemitoneHeight(), 18.0);

    // Another view component moving the note rows reaches the editor.
    viewModel.setVisibleNoteRange ({ 396, 792 });
    EXPECT_EQ (editor.getViewRect().getY(), 396.0);
}

TEST_F (NoteEditorFixture, TimeAxisFollowsTheViewModel)
{
    // With a 100 s total the view X equals seconds; x 400 is half of 800 px, so it maps to 20 + 5
    // = 25 s, and 22.5 s is 2.5 s × 80 = 200 px.
    viewModel.setVisibleTimeRange ({ 20, 30 });
    EXPECT_EQ (editor.getViewRect().getX(), 20.0);
    EXPECT_EQ (editor.getViewRect().getWidth(), 10.0);
    EXPECT_DOUBLE_EQ (editor.getScaleX(), 0.1);
    EXPECT_DOUBLE_EQ (editor.xToTime (400), 25.0);
    EXPECT_DOUBLE_EQ (editor.timeToX (22.5), 200.0);
    EXPECT_DOUBLE_EQ (editor.xToViewX (400), 25.0);

    // A total of zero length gives a view width of 0, whatever time range is asked for.
    viewModel.setTotalTimeRange ({ 0, 0 });
    viewModel.setVisibleTimeRange ({ 0, 5 });
    EXPECT_EQ (editor.getViewRect().getWidth(), 0.0);

    // No size, nothing to divide by.
    editor.setBounds (0, 0, 0, 0);
    EXPECT_EQ (editor.xToTime (10), 0.0);
    EXPECT_EQ (editor.yToRow (10), 0.0);
    EXPECT_EQ (editor.xToViewX (10), 0.0);
    EXPECT_EQ (editor.getNoteNumberAt ({ 1, 1 }), -99);
    EXPECT_EQ (editor.getSemitoneHeight(), 0.0);
}

//==============================================================================
TEST_F (NoteEditorFixture, EditingATrackBuildsItsLayersAndFitsTheNotes)
{
    // Notes at MIDI 60 and 64, plus MIDI 72 activations in the "note" matrix.
    addTrack (track, { resultWithActivations ({ { 1.0f, 2.0f, 60 }, { 3.0f, 4.0f, 64 } }) });
    editor.setEditingTrack (track);

    const auto noteKey = juce::String (track) + "|region1:midi";
    const auto pitchKey = juce::String (track) + "|region1:pitch";
    ASSERT_NE (noteLayer (noteKey), nullptr);
    // The pitch layer is built for the activations even though it is not shown.
    ASSERT_NE (editor.findLayer (pitchKey), nullptr) << "made although hidden";
    EXPECT_EQ (editor.getShownLayers().size(), 1u);
    EXPECT_EQ (editor.getActiveLayer(), noteLayer (noteKey).get());
    EXPECT_TRUE (noteLayer (noteKey)->isEditable());
    EXPECT_TRUE (noteLayer (noteKey)->isFilled()) << "filled while the activations are hidden";
    EXPECT_FALSE (editor.hasSpectrogramLayer());

    // Four semitones above 64 and below 60.
    EXPECT_EQ (viewModel.getVisibleNoteRange(), juce::Range<double> (360, 477));
    EXPECT_EQ (editor.getViewRect().getY(), 360.0);
    EXPECT_EQ (editorListener.take().back(), "layers yes shown yes");

    // The decoder carries the track's settings.
    const auto& parameters = noteLayer (noteKey)->getDecoder()->getParameters();
    // The onset threshold comes from the track's NoteStart setting; the other two are fixed.
    EXPECT_FLOAT_EQ (parameters.onsetThreshold, pitchModel.getGroupFloat (trackIndex (track), IDs::NoteStart));
    EXPECT_EQ (parameters.minNoteFrames, 5);
    EXPECT_EQ (parameters.minPitch, 21);

    // Showing the activations turns the notes into outlines, hiding them fills them again.
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::pitchKind, true);
    EXPECT_EQ (editor.getShownLayers().size(), 2u);
    EXPECT_FALSE (noteLayer (noteKey)->isFilled());
    EXPECT_TRUE (editor.hasSpectrogramLayer());
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::pitchKind, false);
    EXPECT_TRUE (noteLayer (noteKey)->isFilled());

    // The same track again keeps everything.
    const auto before = editor.getRegisteredLayers();
    editor.setEditingTrack (track);
    EXPECT_EQ (editor.getRegisteredLayers(), before);
}

TEST_F (NoteEditorFixture, HidingTheActiveLayerMovesTheActivity)
{
    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }, 0.0, 0.0, 10.0), makeResult ({ { 1.0f, 2.0f, 62 } }, 20.0, 0.0, 10.0) });
    editor.setEditingTrack (track);
    const auto first = noteLayer (juce::String (track) + "|region1:midi");
    const auto second = noteLayer (juce::String (track) + "|region2:midi");
    ASSERT_EQ (editor.getActiveLayer(), first.get());
    // Drops notifications made while the track was set up, so only those caused below are checked.
    editorListener.take();

    // Hiding the active layer makes the next shown layer active and editable, and the hidden one
    // no longer editable.
    editor.hideLayer (first->key);
    EXPECT_EQ (editor.getActiveLayer(), second.get());
    EXPECT_FALSE (first->isEditable());
    EXPECT_TRUE (second->isEditable());

    editor.hideLayer (second->key);
    EXPECT_EQ (editor.getActiveLayer(), nullptr);
    // Only the last hide, which leaves no shown layer, sends a notification.
    EXPECT_EQ (editorListener.take(), std::vector<std::string> { "layers yes shown no" });

    editor.unregisterLayer (first->key);
    editor.unregisterLayer (second->key);
    // A key that was never registered changes nothing and sends no notification.
    editor.unregisterLayer (juce::String (track) + "|nothing:midi");
    EXPECT_EQ (editorListener.take(), std::vector<std::string> { "layers no shown no" });
}

TEST_F (NoteEditorFixture, ATrackShownWithoutMidiStillRegistersItsNotes)
{
    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }) });
    // With ShowMidi off the note layer is registered but not shown, and listeners hear "shown no".
    pitchModel.setGroupBool (trackIndex (track), IDs::ShowMidi, false);
    editor.setEditingTrack (track);

    EXPECT_NE (editor.findLayer (juce::String (track) + "|region1:midi"), nullptr);
    EXPECT_TRUE (editor.getShownLayers().empty());
    EXPECT_EQ (editorListener.take().back(), "layers yes shown no");
}

TEST_F (NoteEditorFixture, ResultsArrivingLaterAreShownAndRenewed)
{
    pitchModel.addGroup (track, track, trackColour.getARGB());
    // The track has a region key but no result yet, so editing it builds no layer.
    controller.regionKeys[track] = { juce::String (track) + "|region1" };
    editor.setEditingTrack (track);
    EXPECT_TRUE (editor.getRegisteredLayers().empty());

    // Storing a result for a region of the edited track builds its note layer at once.
    pitchModel.storeNoteLayer ({ "region1", track, 1, 0 }, makeResult ({ { 1.0f, 2.0f, 60 } }));
    const auto layer = noteLayer (juce::String (track) + "|region1:midi");
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getNoteList()->byStart.size(), 1u);

    // A new analysis of the same region gives the layer its notes.
    pitchModel.storeNoteLayer ({ "region1", track, 1, 0 }, makeResult ({ { 1.0f, 2.0f, 60 }, { 5.0f, 6.0f, 61 } }, 2.0));
    EXPECT_EQ (noteLayer (layer->key), layer);
    EXPECT_EQ (layer->getNoteList()->byStart.size(), 2u);
    EXPECT_FLOAT_EQ (layer->getTimeOffset(), 2.0f);

    // Another track's results are not this editor's business.
    pitchModel.addGroup ("Other", "Other", 0);
    // A result for another track makes no layer in this editor.
    pitchModel.storeNoteLayer ({ "region1", "Other", 1, 0 }, makeResult ({ { 1.0f, 2.0f, 60 } }));
    EXPECT_EQ (editor.findLayer ("Other|region1:midi"), nullptr);

    pitchModel.removeLayer (track, "region1");
    EXPECT_TRUE (editor.getRegisteredLayers().empty());
}

TEST_F (NoteEditorFixture, MadeVisibleBeforeAnyLayerItBuildsThemLater)
{
    // Editing while hidden, with notes stored straight into the layer map, leaves the editor with
    // no layers.
    editor.setVisible (false);
    editor.setEditingTrack (track);
    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }) }); // stored without a word to the editor
    ASSERT_TRUE (editor.getRegisteredLayers().empty());

    // Becoming visible builds the layers later through the message loop, not during setVisible.
    editor.setVisible (true);
    EXPECT_TRUE (editor.getRegisteredLayers().empty()) << "not at once";
    EXPECT_TRUE (support::pumpMessagesUntil ([this] { return ! editor.getRegisteredLayers().empty(); }, 2000));
    EXPECT_NE (noteLayer (juce::String (track) + "|region1:midi"), nullptr);
}

TEST_F (NoteEditorFixture, NonAraNotesTakeTheStoredColourInEitherCase)
{
    struct Case
    {
        const char* stored;
        juce::uint32 expected;
    };

    // The stored hex is read in either letter case; a string that is not valid hex gives
    // 0xffc9ac5c instead.
    for (const auto& c : { Case { "FF20A040", 0xff20a040 }, Case { "ff20a040", 0xff20a040 }, Case { "#zz", 0xffc9ac5c } })
    {
        SCOPED_TRACE (c.stored);
        settings.setValue (AppSettings::midiNoteColourKey, c.stored);
        // The last constructor argument is false here, and this editor takes its note colour from
        // the settings.
        NoteEditor nonAra { playHead, pitchModel, viewModel, songModel, settings, commandManager, undoManager, keyboardState, false };
        nonAra.addResultLayers ("Clip|a.wav", makeResult ({ { 1.0f, 2.0f, 60 } }), false, true);
        const auto layer = std::dynamic_pointer_cast<NoteLayer> (nonAra.findLayer ("Clip|a.wav:midi"));
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (layer->getColour().getARGB(), c.expected);
    }
}

// Two starts of the same task on the edited track give one gauge, and a start for another track
// gives none.
TEST_F (NoteEditorFixture, AnAnalysisShowsOneGaugePerTask)
{
    editor.setEditingTrack (track);
    pitchModel.notifyAnalysisStarted ("AudioToMidi", track);
    pitchModel.notifyAnalysisStarted ("AudioToMidi", track);
    pitchModel.notifyAnalysisStarted ("AudioToMidi", "Other");
    ASSERT_EQ (editor.getNumChildComponents(), 1);

    auto* gauge = dynamic_cast<ProgressGaugeGuiAttachment*> (editor.getChildComponent (0));
    ASSERT_NE (gauge, nullptr);
    EXPECT_EQ (gauge->getTitleLabel().getText(), "Extracting Notes");
    // The gauge sits at (1, 2), 250 by 25 pixels, and its progress reads -1 right after the start.
    EXPECT_EQ (gauge->getBounds(), juce::Rectangle<int> (1, 2, 250, 25));
    EXPECT_TRUE (gauge->isVisible());
    EXPECT_EQ (gauge->getProgress(), -1.0);

    pitchModel.notifyAnalysisStarted ("Spectrogram", track);
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    EXPECT_EQ (dynamic_cast<ProgressGaugeGuiAttachment*> (editor.getChildComponent (1))->getTitleLabel().getText(),
               "Computing Spectrogram");

    // Finishing a task removes only that task's gauge, so the spectrogram gauge moves to index 0.
    pitchModel.notifyAnalysisFinished ("AudioToMidi", track);
    ASSERT_EQ (editor.getNumChildComponents(), 1);
    EXPECT_EQ (dynamic_cast<ProgressGaugeGuiAttachment*> (editor.getChildComponent (0))->getTitleLabel().getText(),
               "Computing Spectrogram");

    // Switching tracks takes every gauge away.
    editor.setEditingTrack ("Other");
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    EXPECT_TRUE (editor.getProgressGauges().empty());

    // A track whose notes are being analysed shows the gauge as soon as it is edited.
    controller.analyzing = true;
    editor.setEditingTrack (track);
    EXPECT_EQ (editor.getProgressGauges().count ("AudioToMidi"), 1u);
}

//==============================================================================
TEST_F (NoteEditorFixture, KeyRowsAlternateLikeAPianoKeyboard)
{
    // Paints the editor with no layers, so only the key rows show.
    const auto image = paintToImage (editor);

    // Middle row of each key: E, F, B and C are white keys, C# and A# black.
    for (const auto pitch : { 64, 65, 71, 72, 60 })
        expectColour (image.getPixelAt (400, 976 - 9 * pitch), whiteKeyRow, "white key");

    for (const auto pitch : { 61, 70, 22 })
        expectColour (image.getPixelAt (400, 976 - 9 * pitch), blackKeyRow, "black key");

    // Each band is exactly nine pixels: the first and last row of C#4 are black-key rows.
    expectColour (image.getPixelAt (400, 972 - 9 * 61), blackKeyRow, "top of C#4");
    expectColour (image.getPixelAt (400, 980 - 9 * 61), blackKeyRow, "bottom of C#4");
    expectColour (image.getPixelAt (400, 981 - 9 * 61), whiteKeyRow, "top of C4");
}

TEST_F (NoteEditorFixture, NotesRegionBoundsAndActivationsAreDrawnWhereTheyBelong)
{
    // One region starting at 0.5 s and 8 s long, with notes at MIDI 60 and 48 and activations on
    // MIDI 72.
    addTrack (track, { resultWithActivations ({ { 1.0f, 2.0f, 60 }, { 3.0f, 5.0f, 48 } }, 0.5, 8.0) }, trackColour.getARGB());
    editor.setEditingTrack (track);
    editor.setViewRect ({ 0, 0, 100, 792 });

    {
        const auto image = paintToImage (editor);
        writeSnapshot (image, "note-editor-filled-notes");

        // Song time = 0.5 + note time at 80 px/s: [1.5, 2.5] s is x 120 to 200; MIDI 60 is rows 432 to 441.
        expectColour (image.getPixelAt (160, 436), trackColour, "inside the note");
        // x 120 is the note's start, where the black outline lies.
        expectColour (image.getPixelAt (120, 436), juce::Colours::black, "the note's outline");
        expectColour (image.getPixelAt (160, 445), whiteKeyRow, "below the note");
        expectColour (image.getPixelAt (110, 436), whiteKeyRow, "before the note");

        // The region [0.5, 8.5] s is x 40 to 680: dashed just inside both ends.
        expectColour (image.getPixelAt (41, 1), juce::Colour (0xff708090), "region start dash");
        // y 5 falls in a gap between dashes of the region's start line.
        expectColour (image.getPixelAt (41, 5), whiteKeyRow, "region start gap");
        expectColour (image.getPixelAt (679, 1), juce::Colour (0xff708090), "region end dash");
    }

    // Showing the activations turns the notes into outlines and draws the activation matrix under
    // them.
    pitchModel.setLayerVisible (trackIndex (track), PitchModel::pitchKind, true);

    {
        const auto image = paintToImage (editor);
        writeSnapshot (image, "note-editor-activations-and-outlined-notes");

        // Outlined notes over the activations: red edge, key-row inside.
        expectColour (image.getPixelAt (121, 436), juce::Colour (0xffff0000), "outline");
        expectColour (image.getPixelAt (160, 436), whiteKeyRow, "inside an outlined note");

        // The region's 333 columns of 24 ms are drawn from 24 ms before its start (x 38) to its end
        // (x 680), so the active columns 100 to 200 of MIDI 72 lie at x 231 to 424.
        expectColour (image.getPixelAt (300, 328), trackColour, "full activation");
        // y 340 is on MIDI 71, just below MIDI 72's rows 324 to 332, where no column is active.
        expectColour (image.getPixelAt (300, 340), whiteKeyRow, "no activation on the next key");
        expectColour (image.getPixelAt (215, 328), whiteKeyRow, "before the active columns");
        expectColour (image.getPixelAt (440, 328), whiteKeyRow, "after the active columns");
    }
}

TEST_F (NoteEditorFixture, LayersOtherThanTheActiveOneAreGreyed)
{
    // Regions from 0 to 4 s and 5 to 9 s, each with a note from 1 to 2 s: song times 1 to 2 s (x
    // 80 to 160) and 6 to 7 s (x 480 to 560).
    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }, 0.0, 0.0, 4.0), makeResult ({ { 1.0f, 2.0f, 60 } }, 5.0, 0.0, 4.0) },
              trackColour.getARGB());
    editor.setEditingTrack (track);
    editor.setViewRect ({ 0, 0, 100, 792 });

    const auto image = paintToImage (editor);
    expectColour (image.getPixelAt (120, 436), trackColour, "the active region's note");
    // The second region's note is drawn light grey instead of the track colour, since only the
    // first layer is active.
    expectColour (image.getPixelAt (520, 436), juce::Colour (0xffd3d3d3), "the other region's note");
}

TEST_F (NoteEditorFixture, ASpectrogramLayerIsDrawnOverItsRegion)
{
    // The track has a region but no results, so a spectrogram can be stored for that region alone.
    pitchModel.addGroup (track, track, trackColour.getARGB());
    controller.regionKeys[track] = { juce::String (track) + "|region1" };
    editor.setEditingTrack (track);

    // A stand-in spectrogram: a 792-row picture, 100 columns per second, lit on MIDI 69's rows.
    struct Picture : public SpectrogramBase
    {
        Picture() : SpectrogramBase ("Piano|audio.wav:spec", -1)
        {
            // Orange fills MIDI 69's nine rows (324 down to 351 - ... i.e. 351 - 27 = 324) across
            // all 400 columns; the playback range starts at 1 s and covers 4 s of source.
            image = std::make_shared<juce::Image> (juce::Image::ARGB, 400, 792, true);
            juce::Graphics g (*image);
            g.setColour (juce::Colours::orange);
            g.fillRect (0, 972 - 9 * 69, 400, 9);
            setPlaybackRange (1.0, 5.0);
            setSourceRange (0.0, 4.0);
        }

        std::int32_t getNumRows() const override { return 792; }
        std::int32_t getBinsPerSemitone() const override { return 9; }
        // 100 columns per second, so 4 s of source is 400 columns; times before 0 give column 0.
        std::int32_t timeToColumn (double t) const override { return std::max (0, juce::roundToInt (t * 100.0)); }
        double getColumnDuration() const override { return 0.01; }
    };

    // Stored under the region's key; the layer is shown under "Piano|region1:spec" only once the
    // track shows spectrograms.
    pitchModel.storeSpectrogramLayerByKey (juce::String (track) + "|region1", std::make_shared<Picture>());
    EXPECT_TRUE (editor.getShownLayers().empty()) << "the track does not show its spectrogram";

    pitchModel.setLayerVisible (trackIndex (track), PitchModel::spectrogramKind, true);
    ASSERT_EQ (editor.getShownLayers().size(), 1u);
    EXPECT_EQ (editor.getShownLayers()[0]->key, juce::String (track) + "|region1:spec");
    EXPECT_TRUE (editor.hasSpectrogramLayer());

    // Showing all 100 s across 800 px puts 8 px per second: x 200 is 25 s, and x 60 is 7.5 s.
    editor.setViewRect ({ 0, 0, 100, 792 });
    const auto image = paintToImage (editor);
    // x 200 lies within the orange band, on MIDI 69's middle row.
    expectColour (image.getPixelAt (200, 976 - 9 * 69), juce::Colours::orange, "inside the region");
    // x 60 lies before the region's start, so the white key row shows there.
    expectColour (image.getPixelAt (60, 976 - 9 * 69), whiteKeyRow, "before the region");
    // MIDI 70 is a black key, and its rows show no orange.
    expectColour (image.getPixelAt (200, 976 - 9 * 70), blackKeyRow, "the next key");
}
