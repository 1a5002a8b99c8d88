#include "noteeditor/editor/NoteEditorFixture.h"
#include "noteeditor/export/TrackSequenceExport.h"

using namespace noteeditortest;

namespace
{
/** "on@t key vel" / "off@t key" lines of a sequence, times to the millisecond. */
std::vector<std::string> describe (const juce::MidiMessageSequence& sequence)
{
    std::vector<std::string> lines;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        const auto time = juce::String (m.getTimeStamp(), 3).toStdString();

        if (m.isNoteOn())
            lines.push_back ("on@" + time + " " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity())
                             + " ch" + std::to_string (m.getChannel()));
        else if (m.isNoteOff())
            lines.push_back ("off@" + time + " " + std::to_string (m.getNoteNumber()));
        else if (m.isTrackNameEvent())
            lines.push_back ("name@" + time + " " + m.getTextFromTextMetaEvent().toStdString());
        else
            lines.push_back ("other");
    }

    return lines;
}
} // namespace

TEST (TrackSequenceExportTest, NotesAreCutToTheRange)
{
    // Range [10, 20], notes in song time through an offset of 5.
    const auto notes = makeNoteList ({ { 2.0f, 7.0f, 60 },      // song 7-12: starts before, on at the range start
                                       { 8.0f, 20.0f, 62 },     // song 13-25: ends after, off at the range end
                                       { 1.0f, 5.0f, 64 },      // song 6-10: touches the start, zero length there
                                       { 0.0f, 4.0f, 65 },      // song 5-9: before the range
                                       { 15.0f, 16.0f, 67 } }); // song 20-21: starts at the range end
    juce::MidiMessageSequence sequence;
    TrackSequenceExport::addNotesToSequence (sequence, *notes, 10.0, 20.0, 5.0);
    sequence.sort();

    EXPECT_EQ (describe (sequence), (std::vector<std::string> { "on@10.000 64 64 ch1", "off@10.000 64", "on@10.000 60 64 ch1",
                                                                "off@12.000 60", "on@13.000 62 64 ch1", "off@20.000 62" }));
}

TEST (TrackSequenceExportTest, VelocitiesAndPitchesThatAFileCanHold)
{
    struct Case
    {
        float velocity;
        int pitch;
        std::vector<std::string> expected;
    };

    const Case cases[] = {
        { 1.0f, 60, { "on@0.000 60 127 ch1", "off@1.000 60" } },
        { 0.5f, 60, { "on@0.000 60 64 ch1", "off@1.000 60" } },      // 63.5 to the even 64
        { 0.0f, 60, { "on@0.000 60 1 ch1", "off@1.000 60" } },       // a note-on of 0 would be a note-off
        { 1.7f, 60, { "on@0.000 60 127 ch1", "off@1.000 60" } },
        { 0.5f, 128, {} },                                           // not wrapped onto note 0
        { 0.5f, -1, {} },
        { 0.5f, 127, { "on@0.000 127 64 ch1", "off@1.000 127" } },
    };

    for (const auto& c : cases)
    {
        NoteEventList list;
        auto note = testnotes::makeNote (0.0f, 1.0f, c.pitch);
        note->velocity = c.velocity;
        note->pitchBends = { 1, 2, 3 };
        list.insert (std::move (note));

        juce::MidiMessageSequence sequence;
        TrackSequenceExport::addNotesToSequence (sequence, list, 0.0, 10.0, 0.0);
        EXPECT_EQ (describe (sequence), c.expected) << c.velocity << " " << c.pitch;
    }
}

TEST_F (NoteEditorFixture, TrackSequenceTakesEveryRegionInSongTime)
{
    // The second region plays its source from 2 s at song time 30 s.
    addTrack (track, { makeResult ({ { 1.0f, 2.0f, 60 } }, 10.0, 0.0, 10.0), makeResult ({ { 3.0f, 4.0f, 72 } }, 30.0, 2.0, 10.0) });

    const auto sequence = TrackSequenceExport::buildTrackSequence (pitchModel, track, 0.0, 100.0, "Piano");
    EXPECT_EQ (describe (*sequence), (std::vector<std::string> { "name@0.000 Piano", "on@11.000 60 64 ch1", "off@12.000 60",
                                                                 "on@31.000 72 64 ch1", "off@32.000 72" }));
    EXPECT_NE (sequence->getIndexOfMatchingKeyUp (1), -1) << "note-ons are matched with their note-offs";

    const auto empty = TrackSequenceExport::buildTrackSequence (pitchModel, "No such track", 0.0, 100.0, "Name");
    EXPECT_EQ (describe (*empty), (std::vector<std::string> { "name@0.000 Name" }));
    EXPECT_EQ (TrackSequenceExport::buildTrackSequence (pitchModel, "No such track", 0.0, 100.0, {})->getNumEvents(), 0);
}
