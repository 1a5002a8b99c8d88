/*
 * Draws the note name and separator line of each key in the note editor's rows, and plays a MIDI
 * note on the shared keyboard state while a row is pressed. It keeps its own copy of the editor's
 * row-to-MIDI table, in which a run of equal entries is one key, and asks the editor for each
 * row's pixel position at paint time. A shift press hands panning to the editor, and the panning
 * flag sends the drag and release that follow there as well. soundingNote holds the single note
 * that is on, or -99 for none.
 */
#include "noteeditor/piano/PianoVertical.h"

#include "model/SongDataModel.h"
#include "noteeditor/editor/NoteEditor.h"
#include "noteeditor/piano/MidiNoteName.h"
#include "noteeditor/piano/NoteRows.h"

namespace
{
const juce::Colour labelColour { 0xff555555 };
const juce::Colour separatorColour { 0xff808080 };
constexpr int midiChannel = 1;
} // namespace

PianoVertical::PianoVertical (NoteEditor& editor, PitchModel& model, juce::MidiKeyboardState& state)
    : keyboardState (state),
      pitchModel (model),
      noteEditor (&editor),
      rowToMidi (editor.getRowToMidi())
{
    pitchModel.addListener (this);
}

PianoVertical::~PianoVertical()
{
    stopSoundingNote();
    pitchModel.removeListener (this);
}

void PianoVertical::setNoteEditor (NoteEditor& editor)
{
    noteEditor = &editor;
    // The copy is refreshed so that labels and separators follow the new editor's rows.
    rowToMidi = editor.getRowToMidi();
    repaint();
}

juce::Rectangle<int> PianoVertical::markerArea() const
{
    return { getWidth() - markerSize, markerY - markerSize / 2, markerSize, markerSize };
}

void PianoVertical::setMarkerY (int y)
{
    if (noteEditor->getRegisteredLayers().empty())
        return;

    // Repainting the old area before the move and the new one after it erases the previous
    // triangle and draws the new one without a full repaint.
    repaint (markerArea());
    markerY = y;
    repaint (markerArea());
}

void PianoVertical::updateSpelling (double time)
{
    const auto flats = noteEditor->getSongModel().getKeySignatureAt (time).usesFlats != 0;

    if (flats != useFlats)
    {
        useFlats = flats;
        repaint();
    }
}

//==============================================================================
void PianoVertical::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, getHeight());

    auto semitone = noteEditor->getSemitoneHeight();

    // Until the editor reports a semitone height, the strip's height over 96 is used, in whole
    // pixels: 480 pixels give 5, which is too small for labels.
    if (semitone == 0.0)
        semitone = getHeight() / 96;

    const auto clip = g.getClipBounds();
    const auto rowY = [this] (int row) { return juce::roundToInt (noteEditor->rowToY (row)); };

    // Names are drawn only when a key is at least 7 pixels tall: 14-point type above 14 pixels,
    // 10-point otherwise.
    if (semitone >= 7.0)
    {
        g.setColour (labelColour);
        g.setFont (semitone > 14.0 ? 14.0f : 10.0f);

        for (size_t row = 0; row < rowToMidi.size(); ++row)
        {
            // Only the first row of each run of equal notes gets a name, so each key is named
            // once.
            if (row > 0 && rowToMidi[row] == rowToMidi[row - 1])
                continue;

            // Just below the key's separator line.
            const auto y = (float) rowY ((int) row) + 1.0f;

            if (y + semitone < (float) clip.getY() || y > (float) clip.getBottom())
                continue;

            g.drawText (midiNoteName (rowToMidi[row], useFlats), juce::Rectangle<float> (0.0f, y, (float) width, (float) semitone),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (separatorColour);

    for (size_t row = 0; row < rowToMidi.size(); ++row)
        if (row == 0 || rowToMidi[row] != rowToMidi[row - 1])
            g.fillRect (0, rowY ((int) row), width, 1);

    // One more line, at the row just past the end of the table, closes the last key.
    g.fillRect (0, rowY ((int) rowToMidi.size()), width, 1);

    juce::Path marker;
    // A right-pointing triangle: its tip is at the right edge on markerY, and its base is
    // markerSize tall at width − markerSize.
    marker.addTriangle ((float) (width - markerSize), (float) (markerY - markerSize / 2), (float) width, (float) markerY,
                        (float) (width - markerSize), (float) (markerY + markerSize / 2));
    g.setColour (labelColour);
    g.fillPath (marker);
}

//==============================================================================
void PianoVertical::stopSoundingNote()
{
    if (soundingNote == -99)
        return;

    keyboardState.noteOff (midiChannel, soundingNote, 1.0f);
    soundingNote = -99;
    repaint();
}

void PianoVertical::mouseMove (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    setMouseCursor (e.mods.isShiftDown() ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void PianoVertical::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    if (e.mods.isShiftDown())
    {
        noteEditor->beginPan (e.getPosition());
        panning = true;
        return;
    }

    if (e.mods.isCtrlDown() || e.mods.isAltDown())
        return;

    // Only one note sounds at a time, so the previous note is released before a new press plays.
    stopSoundingNote();

    // Above or below the note axis there is no note to play.
    if (const auto note = noteEditor->getNoteNumberAt (e.getPosition()); note >= 0)
    {
        keyboardState.noteOn (midiChannel, note, 1.0f);
        soundingNote = note;
        repaint();
    }
}

void PianoVertical::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! panning)
        return;

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    noteEditor->mouseDrag (e);
}

void PianoVertical::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (panning)
    {
        noteEditor->mouseUp (e);
        panning = false;
    }
    else
    {
        stopSoundingNote();
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void PianoVertical::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only a wheel turned with shift and ctrl held goes to the editor; other wheel events end
    // here.
    if (isEnabled() && e.mods.isShiftDown() && e.mods.isCtrlDown())
        noteEditor->mouseWheelMove (e, wheel);
}
