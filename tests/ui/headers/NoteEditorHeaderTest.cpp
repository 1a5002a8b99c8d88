/*
 * Checks the note editor header against a FakeExporter. It covers the header's texts and knob
 * settings, its layout beside the piano, how the sensitivity knob and the export controls follow
 * the edited track in the PitchModel, saving to a chosen file with a logged warning on failure,
 * and writing drag-out files into a private temp folder. The fixture adds Bass at index 0 and Keys
 * at index 1, so tests can change the other track and check that the header ignores it. A last
 * test calls PrivateTempFolder::isPrivateFolder directly on real folders with set permissions and
 * a symbolic link.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/export/MidiFileExporter.h"
#include "platform/PrivateTempFolder.h"
#include "plugin/settings/AppSettings.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/analysis/PitchModelFixture.h"
#include "ui/headers/NoteEditorHeader.h"
#include "ui/lookandfeel/ZernoLookAndFeel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using noteeditortest::paintToImage;
using noteeditortest::writeSnapshot;

namespace
{
/** Writes a small text naming the current notes, or fails when told to. */
struct FakeExporter : public MidiFileExporter
{
    // Records the path before anything else, so a failing call is still listed. When failing is
    // set, the short-circuit returns false before any text is written.
    bool exportMidiFile (const juce::File& file) override
    {
        written.add (file.getFullPathName());
        return ! failing && file.replaceWithText ("notes " + juce::String (notes));
    }

    // The same fixed path is returned whatever the notes are.
    juce::File getDefaultMidiFile() override { return juce::File ("/tmp/Keys.mid"); }

    // Full paths of every export request, in order, including failed ones.
    juce::StringArray written;
    bool failing = false;
    // Written into the file as "notes N", so the file's text shows which export produced it.
    int notes = 0;
};

class NoteEditorHeaderTest : public PitchModelFixture
{
protected:
    NoteEditorHeaderTest()
    {
        // Keys lands at index 1, which keysNoteStart and the tests use for the edited track.
        model.addGroup ("Bass", "Bass", 0xff3080f0);
        model.addGroup ("Keys", "Keys", 0xff30f080);
        header.setBounds (0, 0, 120, 300);
    }

    float keysNoteStart() { return model.getGroupFloat (1, IDs::NoteStart); }

    // The drag control, the save button and the knob must share one enabled state. A mismatch is
    // reported as a non-fatal failure, and the drag control's state is returned.
    bool exportControlsEnabled()
    {
        const auto drag = header.getDragControl().isEnabled();
        EXPECT_EQ (header.getSaveButton().isEnabled(), drag);
        EXPECT_EQ (header.getKnob().isEnabled(), drag);
        return drag;
    }

    std::shared_ptr<ZernoLookAndFeel> lookAndFeel = ZernoLookAndFeel::getSharedInstance();
    FakeExporter exporter;
    AppSettings settings;
    // Declared after exporter and settings, and the model lives in the base fixture, so everything
    // the header refers to is built before it and destroyed after it.
    NoteEditorHeader header { exporter, model, settings, std::make_unique<juce::Component>() };
};

TEST_F (NoteEditorHeaderTest, BuildsItsControls)
{
    EXPECT_EQ (header.getTitleLabel().getText(), "Notes");
    EXPECT_EQ (header.getHelpButton().getInfoText(), NoteEditorHeader::getHelpText (settings.getMouseWheelAction()));
    EXPECT_EQ (header.getSaveButton().getButtonText(), "Save MIDI");
    EXPECT_EQ (header.getSaveButton().getTooltip(), "Save midi to a midi file.");
    EXPECT_EQ (header.getDragControl().getTooltip(), "Drag from here into DAW to import midi into DAW.");
    EXPECT_EQ (header.getKnobLabel().getName(), "Sensitivity");
    EXPECT_TRUE (exportControlsEnabled()) << "enabled until a track is named";

    auto& knob = header.getKnob();
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.1);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 0.95);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.001);
    // The expected value is 0.3f widened to double, so the comparison is with the float's exact
    // value, not with the double 0.3.
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), (double) 0.3f);
    EXPECT_FLOAT_EQ (knob.getRotaryParameters().startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);

    // The late echo of the initial value acts on no track.
    takeCalls();
    support::pumpMessagesFor (30);
    EXPECT_TRUE (takeCalls().empty());
}

TEST_F (NoteEditorHeaderTest, TheHelpSaysWhatTheMouseWheelDoes)
{
    const juce::String scrolling ("Use the following methods to scroll and zoom the Viewer:\n"
                                  "  + Pan : Ctrl + Shift + left-mouse-drag\n"
                                  "  + Scroll horizontally: mouse-wheel\n"
                                  "  + Zoom  : use sliders near scrollbars\n"
                                  "  + Zoom horizontally: Shift + mouse-wheel; pinch\n"
                                  "  + Zoom vertically: Ctrl + Shift + mouse-wheel; pinch\n"
                                  "  + Zoom into a specific region: Ctrl + Alt + mouse-drag rectangle\n"
                                  "  + Play midi note : Alt/Option + click");
    // Swaps the texts for plain mouse-wheel and Shift + mouse-wheel. The assertion fails if
    // neither replacement found its text.
    const auto zooming = scrolling.replace ("Scroll horizontally: mouse-wheel", "Scroll horizontally: Shift + mouse-wheel")
                                  .replace ("Zoom horizontally: Shift + mouse-wheel", "Zoom horizontally: mouse-wheel");
    ASSERT_NE (zooming, scrolling);

    // The setting changes on disk; the open header follows it.
    for (const auto& [action, text] : { std::pair { 1, scrolling }, std::pair { 0, zooming }, std::pair { 1, scrolling } })
    {
        settings.setValue (AppSettings::mouseWheelActionKey, action);
        // The header picks up the setting through messages, so the text is waited for. expected is
        // copied into the lambda so that it outlives the loop variable.
        EXPECT_TRUE (support::pumpMessagesUntil ([&, expected = text] { return header.getHelpButton().getInfoText() == expected; }))
            << "MouseWheelAction " << action << ":\n" << header.getHelpButton().getInfoText();
    }
}

TEST_F (NoteEditorHeaderTest, LaysOutTheColumnBesideThePiano)
{
    // At width 120 the piano takes the right 40 px from x 80, and the controls column runs from x
    // 6 to x 74, 68 px wide.
    EXPECT_EQ (header.getPiano().getBounds(), juce::Rectangle<int> (80, 0, 40, 300));
    EXPECT_EQ (header.getHelpButton().getBounds(), juce::Rectangle<int> (58, 6, 16, 16));
    EXPECT_EQ (header.getDragControl().getBounds(), juce::Rectangle<int> (6, 28, 68, 22));
    EXPECT_EQ (header.getSaveButton().getBounds(), juce::Rectangle<int> (6, 54, 68, 22));
    // The knob is 82 px square from x -1, wider than the 68 px column, and its label overlaps its
    // lower part from y 154.
    EXPECT_EQ (header.getKnob().getBounds(), juce::Rectangle<int> (-1, 89, 82, 82));
    EXPECT_EQ (header.getKnobLabel().getBounds(), juce::Rectangle<int> (6, 154, 68, 20));
    EXPECT_TRUE (header.getTitleLabel().getBounds().isEmpty());

    header.setEditingTrack ("Keys");
    writeSnapshot (paintToImage (header), "note-editor-header");

    header.setBounds (0, 0, 50, 300);
    // At width 50 the knob shrinks to 14 px square but keeps its top-left corner.
    EXPECT_EQ (header.getKnob().getBounds(), juce::Rectangle<int> (-1, 89, 14, 14));
}

TEST_F (NoteEditorHeaderTest, TheKnobShowsAndSetsTheEditedTracksSensitivity)
{
    // An empty name selects no track, so the knob falls back to its minimum and export is
    // disabled.
    header.setEditingTrack ("");
    EXPECT_DOUBLE_EQ (header.getKnob().getValue(), 0.1) << "no track: the knob's minimum";
    EXPECT_FALSE (exportControlsEnabled());

    // The value is set before the track is chosen, so the knob must read it when setEditingTrack
    // runs.
    model.setNoteStart (1, 0.45f, false);
    header.setEditingTrack ("Keys");
    EXPECT_FLOAT_EQ ((float) header.getKnob().getValue(), 0.45f);
    EXPECT_TRUE (exportControlsEnabled());

    // Every step of a drag re-filters the track at once.
    for (const auto value : { 0.5, 0.52, 0.7 })
    {
        // A synchronous notification writes the model before keysNoteStart reads it back.
        header.getKnob().setValue (value, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (keysNoteStart(), (float) value);
    }

    model.setNoteStart (1, 0.2f, false);
    EXPECT_FLOAT_EQ ((float) header.getKnob().getValue(), 0.2f) << "the model's change shows";
    // Index 0 is Bass, not the edited track.
    model.setNoteStart (0, 0.9f, false);
    EXPECT_FLOAT_EQ ((float) header.getKnob().getValue(), 0.2f) << "another track's does not";
}

TEST_F (NoteEditorHeaderTest, ExportControlsFollowTheTracksMidiLayer)
{
    // The midi layer is switched off for Keys before the track is chosen, so the header starts
    // with export disabled.
    model.setLayerVisible (1, PitchModel::midiKind, false);
    header.setEditingTrack ("Keys");
    EXPECT_FALSE (exportControlsEnabled());

    model.setLayerVisible (0, PitchModel::midiKind, true);
    EXPECT_FALSE (exportControlsEnabled()) << "another track";

    model.setLayerVisible (1, PitchModel::midiKind, true);
    EXPECT_TRUE (exportControlsEnabled());
    writeSnapshot (paintToImage (header), "note-editor-header-enabled");

    model.setLayerVisible (1, PitchModel::midiKind, false);
    writeSnapshot (paintToImage (header), "note-editor-header-disabled");
}

TEST_F (NoteEditorHeaderTest, AProfileChangeSetsTheResetValueOnlyForTheEditedTrack)
{
    header.setEditingTrack ("Keys");
    // The two profiles must differ in sensitivity, or the checks below could not tell which
    // track's profile the knob took.
    const auto* piano = model.getProfile ("grand piano");
    const auto* guitar = model.getProfile ("guitar dist");
    ASSERT_NE (piano->sensitivity, guitar->sensitivity);

    // Choosing the profile for Keys moves both the knob's value and its double-click value to that
    // profile's sensitivity.
    model.setProfile (1, "grand piano");
    EXPECT_FLOAT_EQ ((float) header.getKnob().getValue(), piano->sensitivity);
    EXPECT_FLOAT_EQ ((float) header.getKnob().getDoubleClickReturnValue(), piano->sensitivity);

    model.setProfile (0, "guitar dist");
    EXPECT_FLOAT_EQ ((float) header.getKnob().getDoubleClickReturnValue(), piano->sensitivity) << "another track's profile";
}

TEST_F (NoteEditorHeaderTest, SavingWritesTheChosenFileAndWarnsWhenItFails)
{
    // Collects log lines, so the test can count ERROR lines and the notice that stands in for an
    // alert when there is no display.
    testsupport::LogCapture log;
    header.setEditingTrack ("Keys");

    // An empty File counts as a cancelled dialog, so nothing is exported.
    header.saveToChosenFile ({});
    EXPECT_TRUE (exporter.written.isEmpty()) << "a cancelled dialog";

    juce::TemporaryFile target (".mid");
    header.saveToChosenFile (target.getFile());
    EXPECT_EQ (exporter.written, juce::StringArray (target.getFile().getFullPathName()));
    // A successful save stores the file's folder as the export folder.
    EXPECT_EQ (settings.getExportFolder(), target.getFile().getParentDirectory().getFullPathName());
    EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty());

    exporter.failing = true;
    header.saveToChosenFile (target.getFile());
    EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1);
    // The logged notice joins the alert's title and message with a colon.
    EXPECT_EQ (log.linesStartingWith ("Alert not shown (no display): Midi Save Failed: Failed to write the midi file.").size(), 1);
}

TEST_F (NoteEditorHeaderTest, DragOutWritesAFreshFileInAPrivateFolder)
{
    // The file's text will read "notes 3", which tells this drag apart from the later one.
    exporter.notes = 3;
    const auto first = header.writeDragFile();
    ASSERT_TRUE (first.isNotEmpty());

    const juce::File file (first);
    EXPECT_EQ (file.getFileName(), "Zerno_export.mid");
    EXPECT_EQ (file.loadFileAsString(), "notes 3");
    EXPECT_TRUE (PrivateTempFolder::isPrivateFolder (file.getParentDirectory()));
    EXPECT_TRUE (file.getParentDirectory().isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));

    struct stat info {};
    // lstat does not follow a symbolic link. Only the permission bits are compared: 0700 means the
    // owner alone may read, write and enter.
    ASSERT_EQ (::lstat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // The next drag writes the notes of its own moment to the same place.
    exporter.notes = 5;
    // The second drag reuses the same path and overwrites the file with the new notes.
    EXPECT_EQ (header.writeDragFile(), first);
    EXPECT_EQ (file.loadFileAsString(), "notes 5");

    // Nothing written: nothing to drag, not the file of an earlier drag.
    exporter.failing = true;
    // A failed export returns an empty path rather than the path of the file already there.
    EXPECT_TRUE (header.writeDragFile().isEmpty());

    // Someone removed the folder: it is made again.
    exporter.failing = false;
    // After the folder is deleted, the next drag must make a new private folder.
    ASSERT_TRUE (file.getParentDirectory().deleteRecursively());
    const auto again = header.writeDragFile();
    ASSERT_TRUE (again.isNotEmpty());
    EXPECT_TRUE (PrivateTempFolder::isPrivateFolder (juce::File (again).getParentDirectory()));
}

TEST (PrivateTempFolderTest, OnlyAnOwnerOnlyRealFolderCounts)
{
    // createTempFile gives a fresh name, which is then made into the base directory.
    const auto base = juce::File::createTempFile ("folder-check");
    ASSERT_TRUE (base.createDirectory());

    const auto open = base.getChildFile ("open");
    ASSERT_TRUE (open.createDirectory());
    ::chmod (open.getFullPathName().toRawUTF8(), 0755);

    const auto closed = base.getChildFile ("closed");
    ASSERT_TRUE (closed.createDirectory());
    ::chmod (closed.getFullPathName().toRawUTF8(), 0700);

    const auto link = base.getChildFile ("link");
    // link is a symbolic link to closed, so it points at an owner-only folder but must still be
    // rejected.
    ASSERT_TRUE (closed.createSymbolicLink (link, true));

    EXPECT_TRUE (PrivateTempFolder::isPrivateFolder (closed));
    EXPECT_FALSE (PrivateTempFolder::isPrivateFolder (open)) << "others may enter";
    EXPECT_FALSE (PrivateTempFolder::isPrivateFolder (link)) << "a link is not followed";
    EXPECT_FALSE (PrivateTempFolder::isPrivateFolder (base.getChildFile ("missing")));
    // A default-constructed File is rejected as well.
    EXPECT_FALSE (PrivateTempFolder::isPrivateFolder ({}));

    base.deleteRecursively();
}
} // namespace
