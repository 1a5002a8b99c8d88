// The editor window outside ARA hosts, driven as a user drives it, with the processor in
// this process so that what the window shows can be compared with the notes behind it:
// a capture through the toolbar's button while the host plays the piano example, its
// analysis with the "grand piano" model drawn in the piano roll, a note moved with the
// mouse and the move undone with Ctrl+Z, the notes saved as a MIDI file, and the notes
// and the view back after the host restores its project into a new instance.

#include "model/Identifiers.h"
#include "plugin/globalstate/NonAraGlobalState.h"
#include "plugin/processor/PluginProcessor.h"
#include "ui/editor/ZernoEditor.h"
#include "ui/editor/ZernoEditorViewBase.h"
#include "ui/headers/NoteEditorHeader.h"
#include "ui/toolbar/CaptureAudioToolbarButton.h"

#include "support/MessageLoop.h"
#include "support/PlayThrough.h"
#include "support/gui/ComponentSearch.h"
#include "support/gui/DrawnNotes.h"
#include "support/gui/EditorWindow.h"
#include "support/gui/SyntheticMouse.h"
#include "support/model/SongModelFixtures.h"
#include "support/plugin/NonAraFixtures.h"
#include "support/plugin/ScopedUserSettings.h"
#include "support/PianoExample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace
{
using testsupport::readPianoExample;
using testsupport::ShownNote;

constexpr int blockSize = 512;
constexpr int analysisTimeoutMs = 300000;
const juce::Colour noteColour (0xff17c4a0);
const juce::Colour waveformColour (0xffb05fc0);

void click (juce::Component& component)
{
    testsupport::SyntheticMouse (component).click (component.getLocalBounds().getCentre().toFloat());
}

/** The notes of a Standard MIDI File as mido reads it, in seconds at its first tempo. */
std::vector<ShownNote> notesOfMidiFile (const juce::File& file)
{
    const auto midi = testsupport::readWithMido (file);
    const auto ticksPerBeat = (double) midi["ticks_per_beat"];
    double secondsPerTick = 0.5 / ticksPerBeat;
    std::vector<ShownNote> notes;
    std::map<int, int> sounding; // pitch -> index in notes

    for (const auto& track : *midi["tracks"].getArray())
    {
        for (const auto& event : *track.getArray())
        {
            const auto type = event["type"].toString();
            const auto seconds = (float) ((double) event["tick"] * secondsPerTick);

            if (type == "set_tempo" && (int) event["tick"] == 0)
                secondsPerTick = (double) event["tempo"] / 1.0e6 / ticksPerBeat;
            else if (type == "note_on" && (int) event["velocity"] > 0)
            {
                sounding[(int) event["note"]] = (int) notes.size();
                notes.push_back ({ (int) event["note"], seconds, seconds });
            }
            else if ((type == "note_off" || type == "note_on") && sounding.count ((int) event["note"]) > 0)
            {
                notes[(size_t) sounding[(int) event["note"]]].end = seconds;
                sounding.erase ((int) event["note"]);
            }
        }
    }

    return notes;
}

TEST (EditorEndToEnd, CaptureAnalyseEditSaveAndRestoreThroughTheEditorWindow)
{
    testsupport::ScopedUserSettings settings ({ { AppSettings::algoNameKey, "grand piano" },
                                                { AppSettings::midiNoteColourKey, noteColour.toString() },
                                                { AppSettings::waveformColourKey, waveformColour.toString() } });
    double rate = 0.0;
    const auto piano = readPianoExample (rate);
    ASSERT_GT (piano.getNumSamples(), 0);

    testsupport::TransportPlayHead transport (rate, 100.0);
    transport.playing = false;
    ZernoPluginProcessor processor;
    processor.setPlayHead (&transport);
    processor.prepareToPlay (rate, blockSize);
    auto& renderer = *processor.getNonAraRenderer();

    auto window = std::make_unique<testsupport::EditorWindow> (processor);
    auto& view = window->view();
    ASSERT_FALSE (view.isAraView());
    const auto track = view.getEditingTrack();

    // Capture: pressed, the host plays the clip, pressed again.
    auto* capture = testsupport::findComponent<CaptureAudioToolbarButton> (view);
    ASSERT_NE (capture, nullptr);
    click (*capture);
    ASSERT_TRUE (renderer.isCapturing());
    EXPECT_TRUE (capture->getToggleState());

    testsupport::playThrough (processor, piano, transport, blockSize, [] (int block)
    {
        if (block % 32 == 0)
            support::pumpMessagesFor (1);
    });

    click (*capture);
    ASSERT_FALSE (renderer.isCapturing());
    EXPECT_FALSE (capture->getToggleState());
    auto& state = *processor.getNonAraGlobalState();
    ASSERT_EQ (state.getClipKeys (track).size(), 1u) << "the clip joins the edited track";

    // The analysis brings the notes into the piano roll.
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return window->noteLayer() != nullptr; }, analysisTimeoutMs));
    support::pumpMessagesFor (400);
    auto& noteEditor = *view.getNoteEditor();
    auto* layer = window->noteLayer();
    auto& model = state.getPitchModel();
    auto trackName = track;
    EXPECT_EQ (model.getGroupString (model.findGroupIndex (trackName), IDs::PitchAlgoName), "grand piano");

    const auto analysed = testsupport::shownNotes (*layer);
    ASSERT_GE (analysed.size(), 5u) << "the piano example has dozens of notes";
    const auto drawn = testsupport::countDrawnNotes (noteEditor, *layer, noteColour);
    EXPECT_GE (drawn.inside, 5);
    EXPECT_EQ (drawn.drawn, drawn.inside) << "every note in view is drawn in the note colour";

    // A note moved two semitones up with the mouse.
    const auto moved = testsupport::findMovableNote (noteEditor, *layer, 24, 2);
    ASSERT_TRUE (moved.has_value());
    const auto area = testsupport::noteArea (noteEditor, *layer, *moved).toFloat();
    const auto up = (float) (2.0 * noteEditor.getSemitoneHeight());
    testsupport::SyntheticMouse mouse (noteEditor);
    mouse.drag (area.getCentre(), { area.getCentre().translated (0.0f, -up / 2.0f), area.getCentre().translated (0.0f, -up) });

    const auto afterMove = testsupport::shownNotes (*layer);
    EXPECT_TRUE (testsupport::movedBy (analysed, afterMove, *moved, 2, 0.2f));
    EXPECT_EQ (view.getUndoManager().getUndoDescription(), "Move Note");
    EXPECT_TRUE (model.getGroupBool (model.findGroupIndex (trackName), IDs::NotesEdited));

    const auto movedTo = testsupport::compareNotes (analysed, afterMove).added;
    ASSERT_EQ (movedTo.size(), 1u);
    const auto movedArea = testsupport::noteArea (noteEditor, *layer, movedTo.front());
    const auto afterMovePicture = noteEditor.createComponentSnapshot (noteEditor.getLocalBounds());
    const auto there = afterMovePicture.getPixelAt (movedArea.getX() + 2, movedArea.getY() + 2);
    EXPECT_TRUE (there == noteColour || there == layer->getSelectedColour()) << "drawn where it went: " << there.toString();

    // Ctrl+Z through the window, as the keyboard delivers it.
    window->editor().grabKeyboardFocus();
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return window->editor().hasKeyboardFocus (true); }));
    ASSERT_TRUE (window->peer()->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return testsupport::shownNotes (*layer) == analysed; }))
        << "undone: the notes are the analysed ones again";

    // Saved as a MIDI file, as the "Save MIDI" button's chosen file is written.
    auto* header = testsupport::findComponent<NoteEditorHeader> (view);
    ASSERT_NE (header, nullptr);
    const auto midiFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("editor-notes.mid");
    header->saveToChosenFile (midiFile);
    const auto saved = notesOfMidiFile (midiFile);
    ASSERT_EQ (saved.size(), analysed.size());

    for (size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ (saved[i].pitch, analysed[i].pitch) << i;
        EXPECT_NEAR (saved[i].start, analysed[i].start, 0.01f) << i;
        EXPECT_NEAR (saved[i].end, analysed[i].end, 0.01f) << i;
    }

    // A view of the user's own: the second half of the clip.
    const auto clipEnd = (double) piano.getNumSamples() / rate;
    view.getViewModel().setVisibleTimeRange ({ clipEnd / 2.0, clipEnd });
    support::pumpMessagesFor (100);
    const auto shownTime = view.getViewModel().getVisibleTimeRange();
    const auto shownRows = noteEditor.getViewRect();
    const auto shownZoom = noteEditor.getScaleX();
    const auto picture = testsupport::pixelsOf (noteEditor.createComponentSnapshot (noteEditor.getLocalBounds()), noteColour);
    ASSERT_FALSE (picture.empty());

    // The host saves its project, closes the editor, and restores into a new instance.
    const auto project = testnonara::stateOf (processor);
    window.reset();
    processor.setPlayHead (nullptr);

    ZernoPluginProcessor restored;
    restored.setStateInformation (project.getData(), (int) project.getSize());
    testsupport::EditorWindow reopened (restored);
    ASSERT_TRUE (support::pumpMessagesUntil ([&] { return reopened.noteLayer() != nullptr; }));
    support::pumpMessagesFor (400);

    EXPECT_EQ (reopened.view().getEditingTrack(), track);
    EXPECT_EQ (testsupport::shownNotes (*reopened.noteLayer()), analysed);
    // The stored times are text with six digits.
    const auto reopenedTime = reopened.view().getViewModel().getVisibleTimeRange();
    EXPECT_NEAR (reopenedTime.getStart(), shownTime.getStart(), 1.0e-4);
    EXPECT_NEAR (reopenedTime.getEnd(), shownTime.getEnd(), 1.0e-4);
    auto& reopenedEditor = *reopened.view().getNoteEditor();
    const auto rows = reopenedEditor.getViewRect();
    EXPECT_NEAR (rows.getX(), shownRows.getX(), 1.0e-4);
    EXPECT_NEAR (rows.getWidth(), shownRows.getWidth(), 1.0e-4);
    EXPECT_EQ (rows.getY(), shownRows.getY());
    EXPECT_EQ (rows.getHeight(), shownRows.getHeight());
    EXPECT_NEAR (reopenedEditor.getScaleX(), shownZoom, 1.0e-5) << "zooming goes on from the restored view";
    EXPECT_EQ (testsupport::pixelsOf (reopenedEditor.createComponentSnapshot (reopenedEditor.getLocalBounds()), noteColour), picture)
        << "the same notes drawn in the same place";
}
} // namespace
