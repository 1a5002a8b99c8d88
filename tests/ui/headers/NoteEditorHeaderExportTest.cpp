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

TEST_F (NoteEditorHeaderExportTest, TheDraggedFileHoldsTheTracksNotes)
{
    const auto path = header.writeDragFile();
    ASSERT_TRUE (path.isNotEmpty());

    const auto json = testsupport::readWithMido (juce::File (path));
    const auto* tracks = json["tracks"].getArray();
    ASSERT_TRUE (tracks != nullptr && tracks->size() == 2);

    juce::StringArray notes;
    for (const auto& e : *(*tracks)[1].getArray())
        if (e["type"].toString() == "note_on")
            notes.add (e["note"].toString() + "@" + e["tick"].toString());

    EXPECT_EQ (notes.joinIntoString (" "), "60@1920 64@9600");

    writeSnapshot (paintToImage (header), "note-editor-header-with-piano");
}
} // namespace
