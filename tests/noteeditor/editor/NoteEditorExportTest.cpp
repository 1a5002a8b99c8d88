/*
 * Exports the editor's track as a MIDI file and reads it back with mido, checking the
 * meter-and-tempo track and the note track tick by tick at 960 ticks per quarter. The fixture sets
 * up three bar-start snapshots, a piano track with two notes and a fresh folder that its
 * destructor deletes. The tests cover exporting only the host loop, refusing to overwrite when
 * there is nothing to export, and cleaning path parts out of the default file name.
 */
#include "noteeditor/editor/NoteEditorFixture.h"
#include "support/model/SongModelFixtures.h"

using namespace noteeditortest;

namespace
{
/** The editor's track over a song of 120 bpm in 4/4, 90 bpm in 6/8 from 4 s and 3/4 from 6 s,
    exported into a fresh folder. */
struct NoteEditorExportTest : public NoteEditorFixture
{
    NoteEditorExportTest()
    {
        songModel.addTransportSnapshots ({ testsupport::snapshotAtBarStart (0.0, 0.0, 120.0, 4, 4, 1),
                                           testsupport::snapshotAtBarStart (4.0, 8.0, 90.0, 6, 8, 3),
                                           testsupport::snapshotAtBarStart (6.0, 11.0, 90.0, 3, 4, 4) });
        // getNonexistentChildFile picks an unused name, so runs never see each other's files; the
        // folder itself is not created here.
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("zerno-export", "");
    }

    ~NoteEditorExportTest() override { folder.deleteRecursively(); }

    void addPianoTrack()
    {
        // One note runs from 1 to 1.5 s on key 60 and the other from 5 to 6 s on key 64.
        addTrack (track, { makeResult ({ { 1.0f, 1.5f, 60 }, { 5.0f, 6.0f, 64 } }, 0.0, 0.0, 10.0) });
        editor.setEditingTrack (track);
    }

    /** The track's events as "type@tick field=value ..." read back by mido. */
    static juce::String describe (const juce::var& track)
    {
        juce::StringArray lines;

        for (const auto& e : *track.getArray())
        {
            auto line = e["type"].toString() + "@" + e["tick"].toString();

            for (auto field : { "name", "numerator", "denominator", "tempo", "channel", "note", "velocity" })
                if (e.hasProperty (field))
                    line << " " << field << "=" << e[field].toString();

            lines.add (line);
        }

        return lines.joinIntoString ("; ");
    }

    juce::File folder;
};
} // namespace

TEST_F (NoteEditorExportTest, WholeTrackReadsBackInMidoWithTheSongsTempoAndMeter)
{
    addPianoTrack();
    // The subfolder "new folder" does not exist yet, so the export has to create it.
    const auto file = folder.getChildFile ("new folder/Piano.midi");
    ASSERT_TRUE (editor.exportMidiFile (file));

    const auto json = testsupport::readWithMido (file);
    const auto* tracks = json["tracks"].getArray();
    ASSERT_TRUE (tracks != nullptr && tracks->size() == 2);
    EXPECT_EQ ((int) json["ticks_per_beat"], 960);
    // 4 s at 120 bpm is 8 quarters, or 7680 ticks; 2 more seconds at 90 bpm add 3 quarters,
    // putting the 3/4 change at 11 quarters, or 10560. Tempo is in microseconds per quarter:
    // 60000000/120 = 500000, and 60000000/90 rounds to 666667.
    EXPECT_EQ (describe ((*tracks)[0]),
               "time_signature@0 numerator=4 denominator=4; set_tempo@0 tempo=500000; "
               "time_signature@7680 numerator=6 denominator=8; set_tempo@7680 tempo=666667; "
               "time_signature@10560 numerator=3 denominator=4; end_of_track@10560");

    // 1 s at 120 bpm is two quarters; 5 s is eight quarters and one and a half more at 90 bpm.
    EXPECT_EQ (describe ((*tracks)[1]),
               "track_name@0 name=Piano; note_on@1920 channel=0 note=60 velocity=64; note_off@2880 channel=0 note=60 velocity=0; "
               "note_on@9120 channel=0 note=64 velocity=64; note_off@10560 channel=0 note=64 velocity=0; end_of_track@10560");
}

TEST_F (NoteEditorExportTest, WhileTheHostLoopsOnlyTheLoopIsWritten)
{
    addPianoTrack();
    juce::AudioPlayHead::PositionInfo position;
    position.setIsLooping (true);
    // The position only turns looping on; the range set next supplies the loop, which starts at 4
    // s.
    playHead.update (position, true);
    playHead.setLoopRange (4.0f, 8.0f);

    const auto file = folder.getChildFile ("loop.mid");
    ASSERT_TRUE (editor.exportMidiFile (file));

    const auto json = testsupport::readWithMido (file);
    const auto* tracks = json["tracks"].getArray();
    ASSERT_TRUE (tracks != nullptr && tracks->size() == 2);
    // Ticks count from the loop's start: 2 s at 90 bpm is 3 quarters, or 2880, where the 3/4
    // change falls, and the track ends at that last event.
    EXPECT_EQ (describe ((*tracks)[0]),
               "time_signature@0 numerator=6 denominator=8; set_tempo@0 tempo=666667; "
               "time_signature@2880 numerator=3 denominator=4; end_of_track@2880");
    // The note from 5 s starts 1.5 quarters into the loop, at 1440; the note from 1 s lies before
    // the loop and is left out.
    EXPECT_EQ (describe ((*tracks)[1]),
               "track_name@0 name=Piano; note_on@1440 channel=0 note=64 velocity=64; "
               "note_off@2880 channel=0 note=64 velocity=0; end_of_track@2880");
}

TEST_F (NoteEditorExportTest, NothingToExportLeavesAnExistingFileAlone)
{
    const auto file = folder.getChildFile ("kept.mid");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (file.replaceWithText ("the user's file"));

    // No track, then a track whose host loop is empty.
    EXPECT_FALSE (editor.exportMidiFile (file));
    addPianoTrack();
    juce::AudioPlayHead::PositionInfo position;
    position.setIsLooping (true);
    // No loop range is set here, so the loop is empty and nothing can be exported.
    playHead.update (position, true);
    EXPECT_FALSE (editor.exportMidiFile (file));

    EXPECT_EQ (file.loadFileAsString(), "the user's file");
    // One child shows that the failed exports left no partial file next to the kept one.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (NoteEditorExportTest, DefaultFileStaysInTheExportFolder)
{
    ASSERT_TRUE (folder.createDirectory());
    settings.setExportFolder (folder.getFullPathName());

    struct Case
    {
        const char* trackName;
        const char* fileName;
    };

    // In each case the slashes are dropped from the track name, and an empty name or ".." falls
    // back to Zerno.midi, so the file stays inside the export folder.
    for (const auto& c : { Case { "Piano", "Piano.midi" }, Case { "../../etc/passwd", "....etcpasswd.midi" },
                           Case { "a/b", "ab.midi" }, Case { "..", "Zerno.midi" }, Case { "", "Zerno.midi" } })
    {
        editor.setEditingTrack (c.trackName);
        const auto file = editor.getDefaultMidiFile();
        EXPECT_EQ (file.getFileName(), juce::String (c.fileName)) << c.trackName;
        EXPECT_EQ (file.getParentDirectory(), folder) << c.trackName;
    }

    // The final false builds the nonAra editor, which uses Zerno.midi even though a track is set.
    NoteEditor nonAra { playHead, pitchModel, viewModel, songModel, settings, commandManager, undoManager, keyboardState, false };
    nonAra.setEditingTrack (track);
    EXPECT_EQ (nonAra.getDefaultMidiFile(), folder.getChildFile ("Zerno.midi"));

    // An unset folder starts in the user's documents, or at home while there are none.
    settings.setExportFolder ({});
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (nonAra.getDefaultMidiFile().getParentDirectory(),
               documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}
