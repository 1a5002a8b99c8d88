/*
 * Tests the vertical piano beside the note editor: key labels by zoom and key signature, the mouse
 * marker, playing keys into a MidiKeyboardState while pressed, and panning or zooming the editor.
 * The fixture sizes the piano to the editor's 792-pixel height and links it to the editor. A
 * listener on the shared keyboard state records note on and off calls as strings, which tests
 * compare after each action.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/piano/PianoVertical.h"
#include "support/gui/SyntheticMouse.h"
#include "support/model/SongModelFixtures.h"

using namespace noteeditortest;

namespace
{
using Mouse = testsupport::SyntheticMouse;

// Logs each callback as text such as "on 60 ch1 v1.0", with velocity rounded to one decimal, so a
// test can compare the whole ordered sequence at once.
struct RecordingKeyboard : public juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        calls.push_back ("on " + std::to_string (note) + " ch" + std::to_string (channel) + " v" + juce::String (velocity, 1).toStdString());
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        calls.push_back ("off " + std::to_string (note) + " ch" + std::to_string (channel) + " v" + juce::String (velocity, 1).toStdString());
    }

    // Returns the calls so far and empties the log, so each expectation sees only the calls since
    // the previous take.
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    std::vector<std::string> calls;
};

/** A 60-pixel piano beside the fixture's editor, both 792 pixels high: one pixel per row
    while the whole axis shows. */
struct PianoVerticalTest : public NoteEditorFixture
{
    PianoVerticalTest()
    {
        piano->setBounds (0, 0, 60, 792);
        editor.setVerticalPiano (piano.get());
        keyboardState.addListener (&keys);
    }

    // The piano is unlinked from the editor before it is destroyed. The listener is removed only
    // after piano.reset(), so a note off sent while the piano is destroyed still reaches keys.
    ~PianoVerticalTest() override
    {
        editor.setVerticalPiano (nullptr);
        piano.reset();
        keyboardState.removeListener (&keys);
    }

    void addNotes()
    {
        addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }) });
        editor.setEditingTrack (track);
    }

    // Reads a serialised song state with a B-flat, flat-spelling key signature into songModel. A
    // failed read is recorded as a fatal failure, which returns from this helper.
    void useFlatKeys()
    {
        KeySignatureEntry flats;
        flats.rootName = "Bb";
        flats.usesFlats = 1;
        const auto block = testsupport::makeSongStateBlock (1, 960, flats, { flats }, {});
        juce::MemoryInputStream in (block, false);
        ASSERT_TRUE (songModel.readState (in));
    }

    /** Whether the piano draws anything but white inside the band of a pitch, lines excluded. */
    bool bandHasInk (const juce::Image& image, int pitch) const
    {
        // Each pitch has nine rows. The scan starts 2 px below the first row and stops 1 px above
        // the next pitch's first row, so separator lines at either edge are not counted. Only x
        // below 48 is scanned, leaving out the marker on the right.
        const auto top = juce::roundToInt (editor.rowToY (NoteRows::firstRowOf (pitch))) + 2;
        const auto bottom = juce::roundToInt (editor.rowToY (NoteRows::firstRowOf (pitch) + 9)) - 1;

        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 48; ++x)
                if (image.getPixelAt (x, y) != juce::Colours::white)
                    return true;

        return false;
    }

    RecordingKeyboard keys;
    std::unique_ptr<PianoVertical> piano = std::make_unique<PianoVertical> (editor, pitchModel, keyboardState);
    // Declared after piano, so the synthetic mouse is built around an existing piano.
    Mouse mouse { *piano };
};
} // namespace

TEST_F (PianoVerticalTest, NamesEveryKeyWhereTheyFitBetweenSeparators)
{
    addNotes();
    // 198 rows over 792 px gives 4 px a row, so each 9-row semitone is 36 px tall.
    viewModel.setVisibleNoteRange ({ 300.0, 498.0 }); // 22 semitones, 36 px each
    piano->setMarkerY (400);
    auto image = paintToImage (*piano);
    writeSnapshot (image, "piano-vertical-zoomed");

    const auto separator = juce::Colour (0xff808080);
    // C4's top row is a separator line. 18 px lower, halfway down its 36 px band, is plain white
    // key.
    const auto c4Top = juce::roundToInt (editor.rowToY (NoteRows::firstRowOf (60)));
    EXPECT_EQ (image.getPixelAt (5, c4Top), separator);
    EXPECT_EQ (image.getPixelAt (5, c4Top + 18), juce::Colours::white);
    EXPECT_TRUE (bandHasInk (image, 60));
    EXPECT_TRUE (bandHasInk (image, 61));

    // The marker points right at the mouse height, in the label colour.
    EXPECT_EQ (image.getPixelAt (54, 400), juce::Colour (0xff555555));
    // Pixels near the marker's tip at y 400 carry the label colour, while x 58 at 10 px above does
    // not.
    EXPECT_EQ (image.getPixelAt (51, 396), juce::Colour (0xff555555));
    EXPECT_NE (image.getPixelAt (58, 390), juce::Colour (0xff555555));

    // Flat spelling changes only the black keys' labels.
    const auto sharps = image;
    useFlatKeys();
    // Spelling is read again for time 0 after the song state changed, so isUsingFlats reflects the
    // B-flat signature.
    piano->updateSpelling (0.0);
    EXPECT_TRUE (piano->isUsingFlats());
    image = paintToImage (*piano);
    writeSnapshot (image, "piano-vertical-flats");
    const auto bandDiffers = [&] (int pitch)
    {
        // Compares a key's whole 36 px band, separators included, across x 0 to 47. The white keys
        // 60 and 69 must not change.
        const auto top = juce::roundToInt (editor.rowToY (NoteRows::firstRowOf (pitch)));

        for (int y = top; y < top + 36; ++y)
            for (int x = 0; x < 48; ++x)
                if (image.getPixelAt (x, y) != sharps.getPixelAt (x, y))
                    return true;

        return false;
    };
    EXPECT_TRUE (bandDiffers (61)) << "C#4 becomes Db4";
    EXPECT_TRUE (bandDiffers (70)) << "A#4 becomes Bb4";
    EXPECT_FALSE (bandDiffers (60));
    EXPECT_FALSE (bandDiffers (69));
}

TEST_F (PianoVerticalTest, BelowSevenPixelsASemitoneOnlyLinesAndMarkerShow)
{
    // 792 rows in 600 px: 6.8 px per semitone.
    piano->setSize (60, 600);
    // Resizing the editor as well keeps rowToY in step with the smaller piano.
    editor.setSize (800, 600);
    const auto image = paintToImage (*piano);
    writeSnapshot (image, "piano-vertical-whole-axis");

    for (const auto pitch : { 21, 60, 61, 108 })
        EXPECT_FALSE (bandHasInk (image, pitch)) << pitch;

    // Row 783 (792 - 9) is the first of the lowest key's nine rows.
    EXPECT_EQ (image.getPixelAt (5, juce::roundToInt (editor.rowToY (783))), juce::Colour (0xff808080)) << "A0's line";
    EXPECT_EQ (image.getPixelAt (52, 1), juce::Colour (0xff555555)) << "the marker at 0";

    // The marker follows the mouse only once the editor has layers.
    piano->setMarkerY (300);
    // Without layers, setMarkerY leaves the marker at 0.
    EXPECT_EQ (piano->getMarkerY(), 0);
    addNotes();
    Mouse (editor).move ({ 100, 300 });
    EXPECT_EQ (piano->getMarkerY(), 300);
}

TEST_F (PianoVerticalTest, PressPlaysTheKeyUnderThePointerUntilRelease)
{
    // With the whole axis shown a row is one pixel, so a key's first row plus 4 is inside its
    // band.
    const auto c4 = juce::Point<float> (20.0f, (float) NoteRows::firstRowOf (60) + 4.0f);
    const auto d4 = juce::Point<float> (20.0f, (float) NoteRows::firstRowOf (62) + 4.0f);

    mouse.press (c4);
    EXPECT_EQ (piano->getSoundingNote(), 60);
    EXPECT_EQ (keys.take(), (std::vector<std::string> { "on 60 ch1 v1.0" }));

    // A second press without a release seen stops the first note.
    mouse.press (d4);
    // The second press first sends off for 60, then on for 62, both on channel 1 at velocity 1.0.
    EXPECT_EQ (keys.take(), (std::vector<std::string> { "off 60 ch1 v1.0", "on 62 ch1 v1.0" }));
    mouse.release (d4);
    EXPECT_EQ (keys.take(), (std::vector<std::string> { "off 62 ch1 v1.0" }));
    // -99 is what getSoundingNote reports once no key is held.
    EXPECT_EQ (piano->getSoundingNote(), -99);

    // Off the axis, or with ctrl or alt, nothing sounds.
    piano->setSize (60, 900);
    // At 900 px tall, y 850 lies below the 792 rows of the axis, where a press finds no key.
    mouse.press ({ 20, 850 });
    mouse.release ({ 20, 850 });
    mouse.press (c4, Mouse::left | Mouse::ctrl);
    mouse.press (c4, Mouse::left | Mouse::alt);
    mouse.press (c4, Mouse::right);
    EXPECT_TRUE (keys.take().empty());

    // Closing the editor during a press leaves no note hanging.
    mouse.press (c4);
    // Destroying the piano during a press must send the held note's off. Mask 0xffff checks all
    // sixteen channels.
    piano.reset();
    EXPECT_EQ (keys.take(), (std::vector<std::string> { "on 60 ch1 v1.0", "off 60 ch1 v1.0" }));
    EXPECT_FALSE (keyboardState.isNoteOnForChannels (0xffff, 60));
}

TEST_F (PianoVerticalTest, ShiftDragPansTheNoteEditor)
{
    addNotes();
    viewModel.setVisibleTimeRange ({ 20.0, 30.0 });
    viewModel.setVisibleNoteRange ({ 300.0, 498.0 }); // 198 rows in 792 px: 4 px a row

    mouse.press ({ 20, 400 }, Mouse::left | Mouse::shift);
    EXPECT_TRUE (piano->isPanning());
    EXPECT_TRUE (keys.take().empty());
    mouse.dragTo ({ 20, 480 });
    // Dragging 80 px down at 4 px a row moves the view 20 rows up, from 300 to 280.
    EXPECT_EQ (editor.getViewRect().getY(), 280.0) << "80 px down shows the rows 20 above";
    EXPECT_EQ (piano->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    mouse.release ({ 20, 480 });
    EXPECT_FALSE (piano->isPanning());
    EXPECT_EQ (viewModel.getVisibleTimeRange(), juce::Range<double> (20.0, 30.0));
    EXPECT_EQ (piano->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Ctrl+shift+wheel zooms the rows; a plain wheel is ignored.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    // A wheel without ctrl and shift keeps the 198-row height. With both, deltaY 0.5 shrinks the
    // height to 0.75 of that, 148.5 rows.
    piano->mouseWheelMove (mouse.makeEvent ({ 20, 400 }, {}), wheel);
    EXPECT_EQ (editor.getViewRect().getHeight(), 198.0);
    piano->mouseWheelMove (mouse.makeEvent ({ 20, 400 }, juce::ModifierKeys (Mouse::shift | Mouse::ctrl)), wheel);
    EXPECT_NEAR (editor.getViewRect().getHeight(), 198.0 * 0.75, 1.0e-9);
}
