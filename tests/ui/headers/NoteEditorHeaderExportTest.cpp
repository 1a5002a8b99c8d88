#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/piano/PianoVertical.h"
#include "support/model/SongModelFixtures.h"
#include "ui/headers/NoteEditorHeader.h"

using namespace noteeditortest;

namespace
{
/** The header on a real note editor and piano, over a song of 120 bpm in 4/4. */
struct NoteEditorHeaderExportTest : public NoteEditorFixture
{
    NoteEditorHeaderExportTest()
    {
        songModel.addTransportSnapshots ({ testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1) });
        addTrack (track, { makeResult ({ { 1.0f, 1.5f, 60 }, { 5.0f, 6.0f, 64 } }, 0.0, 0.0, 10.0) });
        editor.setEditingTrack (track);
        header.setEditingTrack (track);
        header.setBounds (0, 0, 120, 400);
    }

    NoteEditorHeader header { editor, pitchModel, settings, std::make_unique<PianoVertical> (editor, pitchModel, keyboardState) };
};

/** The notes of a dragged-out file as "note@tick" for each note-on and note-off, read by mido. */
juce::String draggedNotes (NoteEditorHeader& header)
{
    const auto path = header.writeDragFile();

    if (path.isEmpty())
        return "no file";

    const auto json = testsupport::readWithMido (juce::File (path));
    const auto* tracks = json["tracks"].getArray();

    if (tracks == nullptr || tracks->size() != 2)
        return "not two tracks";

    juce::StringArray notes;

    for (const auto& e : *(*tracks)[1].getArray())
        if (e["type"].toString().startsWith ("note_"))
            notes.add (e["type"].toString().fromLastOccurrenceOf ("_", false, false) + " " + e["note"].toString() + "@" + e["tick"].toString());

    return notes.joinIntoString (", ");
}

TEST_F (NoteEditorHeaderExportTest, TheDraggedFileHoldsTheTracksNotes)
{
    EXPECT_EQ (draggedNotes (header), "on 60@1920, off 60@2880, on 64@9600, off 64@11520");

    writeSnapshot (paintToImage (header), "note-editor-header-with-piano");
}

/** A capture in Ardour, whose transport puts quarter 0 at 0.037 s: a clip from 0 s with a
    note on each beat of bar 1 and one on bar 2. */
struct ArdourCaptureExportTest : public NoteEditorFixture
{
    ArdourCaptureExportTest()
    {
        songModel.addTransportSnapshots (testsupport::ardourSnapshots());
        addTrack (track, { makeResult ({ { 0.037f, 0.287f, 60 }, { 0.537f, 0.787f, 62 }, { 1.037f, 1.287f, 64 },
                                         { 1.537f, 1.787f, 65 }, { 2.037f, 2.287f, 67 } }, 0.0, 0.0, 4.0) });
        editor.setEditingTrack (track);
        header.setEditingTrack (track);
    }

    NoteEditorHeader header { editor, pitchModel, settings, std::make_unique<PianoVertical> (editor, pitchModel, keyboardState) };
};

TEST_F (ArdourCaptureExportTest, TheDraggedFileKeepsTheFirstBarsBeatsApart)
{
    EXPECT_EQ (draggedNotes (header), "on 60@0, off 60@480, on 62@960, off 62@1440, on 64@1920, off 64@2400, "
                                      "on 65@2880, off 65@3360, on 67@3840, off 67@4320");
}
} // namespace
