/*
 * Tests the pitch data record's binary form: results are written with writePitchDataRecord and
 * read back with readPitchDataRecord under a container version, or hand-built byte streams are fed
 * to the reader. makeRecord supplies a full record whose values are checked after a round trip,
 * and RecordBytes lays out damaged or older records field by field in the order the reader
 * expects. The reader must return null for every damaged, cut or misaligned record, and most such
 * failures must log exactly one line starting with "ERROR".
 */
#include "plugin/state/PitchDataRecord.h"

#include "support/CerrCapture.h"
#include "support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Results = AAudioToPitch::OutputResults;

// The "note" matrix is 88 rows by 4 columns, and row 3 holds one value of each kind the byte
// quantiser has to handle: in range, below 0, above 1 and NaN. The "onset" matrix, the frames,
// bends and flags are set so the round trip can show that they are not kept.
std::shared_ptr<Results> makeRecord()
{
    auto r = std::make_shared<Results>();
    auto matrix = std::make_shared<Block2d<float>> (88, 4);
    const float values[] = { 0.5f, -0.25f, 1.5f, std::numeric_limits<float>::quiet_NaN() };

    for (int c = 0; c < 4; ++c)
        matrix->getRow (3)[c] = values[c];

    matrix->getRow (87)[1] = 1.0f;
    r->activations["note"] = matrix;
    r->activations["onset"] = std::make_shared<Block2d<float>> (88, 4);

    r->notes = std::make_shared<NoteEventList>();
    auto shown = testnotes::makeNote (0.5f, 1.25f, 108);
    shown->velocity = 0.75f;
    shown->strength = 0.4f;
    shown->startFrame = 20;
    shown->endFrame = 52;
    shown->pitchBends = { 1, -1 };
    shown->flags = { 1, 2, 3 };
    r->notes->insert (std::move (shown));
    r->notes->insert (testnotes::makeNote (0.25f, 2.0f, 21));

    r->parkedNotes = std::make_shared<NoteEventList>();
    auto held = testnotes::makeNote (3.0f, 3.5f, 60);
    held->strength = 0.05f;
    r->parkedNotes->insert (std::move (held));

    r->threshold = 0.3f;
    r->playbackStart = 10.0;
    r->playbackEnd = 70.5;
    r->sourceStart = 0.25;
    r->sourceEnd = 60.75;
    r->referenceHz = 441.5f;
    r->centsOffset = -7;
    // The cast keeps the ARGB bit pattern even though the top bit makes the value negative as an
    // int32.
    r->colour = static_cast<std::int32_t> (0xff336699);
    return r;
}

juce::MemoryBlock write (const std::shared_ptr<Results>& r)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // A null record makes the writer return false, so each write of a valid record checks that it
    // succeeded.
    EXPECT_TRUE (writePitchDataRecord (out, r));
    // Flushing makes the external block end at the bytes written, so that comparing two blocks
    // compares only record bytes.
    out.flush();
    return block;
}

// version is the container version. 5 reads matrix values as bytes and 4 reads them as floats.
std::shared_ptr<Results> read (const void* data, size_t size, int version)
{
    juce::MemoryInputStream in (data, size, false);
    return readPitchDataRecord (in, version);
}

std::shared_ptr<Results> read (const juce::MemoryBlock& block, int version)
{
    return read (block.getData(), block.getSize(), version);
}

/** A record's bytes built field by field, for damaged variants. */
struct RecordBytes
{
    juce::MemoryOutputStream out;

    // Writes a matrix count of 1, then "note" with its terminating zero, rows and columns. The
    // bytes run count 0–3, name 4–8, rows 9–12 and columns 13–16, which is why the damaged cases
    // rewrite the column count at position 13. The filler is rows × cols × valueBytes bytes of
    // 0x40.
    RecordBytes& matrix (int rows, int cols, int valueBytes)
    {
        out.writeInt (1);
        out.writeString ("note");
        out.writeInt (rows);
        out.writeInt (cols);
        out.writeRepeatedByte (0x40, static_cast<size_t> (rows) * static_cast<size_t> (cols) * static_cast<size_t> (valueBytes));
        return *this;
    }

    // At most four notes are written whatever count is claimed, so a huge count costs little and
    // simply runs past the data. Each note is a start, its start plus 0.5, a pitch byte and two
    // floats.
    RecordBytes& noteList (juce::int64 count, int pitch = 60, float start = 1.0f)
    {
        out.writeInt64 (count);

        for (juce::int64 i = 0; i < std::min<juce::int64> (count, 4); ++i)
        {
            out.writeFloat (start);
            out.writeFloat (start + 0.5f);
            out.writeByte (static_cast<char> (pitch));
            out.writeFloat (0.5f);
            out.writeFloat (1.0f);
        }

        return *this;
    }

    // Writes the record's closing values: a float, four doubles, a float, then two ints.
    RecordBytes& trailer()
    {
        out.writeFloat (0.1f);

        for (int i = 0; i < 4; ++i)
            out.writeDouble (1.0);

        out.writeFloat (440.0f);
        out.writeInt (0);
        out.writeInt (-1);
        return *this;
    }
};
} // namespace

TEST (PitchDataRecord, RoundTripKeepsTheNoteMatrixNotesAndValues)
{
    const auto block = write (makeRecord());
    const auto r = read (block, 5);
    ASSERT_NE (r, nullptr);

    ASSERT_EQ (r->activations.size(), 1u);
    const auto& m = *r->activations.at ("note");
    ASSERT_EQ (m.rows, 88);
    ASSERT_EQ (m.cols, 4);
    // 0.5 -> 127, below 0 -> 0, above 1 -> 255, NaN -> 255.
    EXPECT_FLOAT_EQ (m.getRow (3)[0], 127 * 0.003921569f);
    EXPECT_FLOAT_EQ (m.getRow (3)[1], 0.0f);
    EXPECT_FLOAT_EQ (m.getRow (3)[2], 255 * 0.003921569f);
    EXPECT_FLOAT_EQ (m.getRow (3)[3], 255 * 0.003921569f);
    EXPECT_FLOAT_EQ (m.getRow (87)[1], 255 * 0.003921569f);

    ASSERT_EQ (r->notes->byStart.size(), 2u);
    testnotes::expectConsistent (*r->notes);
    const auto& first = *r->notes->byStart[0];
    EXPECT_EQ (first.pitch, 21);
    const auto& top = *r->notes->byStart[1];
    EXPECT_EQ (top.pitch, 108);
    EXPECT_FLOAT_EQ (top.startTime, 0.5f);
    EXPECT_FLOAT_EQ (top.endTime, 1.25f);
    EXPECT_FLOAT_EQ (top.velocity, 0.75f);
    EXPECT_FLOAT_EQ (top.strength, 0.4f);
    // Frames, pitch bends and flags are not part of the record, so they come back as zero or
    // empty.
    EXPECT_EQ (top.startFrame, 0);
    EXPECT_EQ (top.endFrame, 0);
    EXPECT_TRUE (top.pitchBends.empty());
    EXPECT_EQ (top.flags, (std::array<std::uint8_t, 3> {}));

    ASSERT_NE (r->parkedNotes, nullptr);
    ASSERT_EQ (r->parkedNotes->byStart.size(), 1u);
    EXPECT_FLOAT_EQ (r->parkedNotes->byStart[0]->strength, 0.05f);

    EXPECT_FLOAT_EQ (r->threshold, 0.3f);
    EXPECT_EQ (r->playbackStart, 10.0);
    EXPECT_EQ (r->playbackEnd, 70.5);
    EXPECT_EQ (r->sourceStart, 0.25);
    EXPECT_EQ (r->sourceEnd, 60.75);
    EXPECT_FLOAT_EQ (r->referenceHz, 441.5f);
    EXPECT_EQ (r->centsOffset, -7);
    EXPECT_EQ (static_cast<std::uint32_t> (r->colour), 0xff336699u);
}

// Notes that tie on every key of the lists can sit in either order. The writer must give the same
// bytes either way, and a record read back must write those same bytes again.
TEST (PitchDataRecord, NotesEqualInStartPitchAndEndWriteTheSameBytesInWhateverOrderTheListHoldsThem)
{
    struct Kept { float velocity, strength; };
    struct Case { const char* what; Kept a, b; };

    const Case cases[] = {
        { "velocity", { 0.5f, 1.0f }, { 0.8f, 1.0f } },
        { "strength", { 0.5f, 0.2f }, { 0.5f, 0.9f } },
        { "both, one each way", { 0.8f, 0.2f }, { 0.5f, 0.9f } },
        { "velocity 0 and -0", { 0.0f, 1.0f }, { -0.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        // Two such notes in each list, beside one that sorts apart.
        auto r = makeRecord();
        NoteEvent* pairs[2][2] {};

        for (auto* list : { r->notes.get(), r->parkedNotes.get() })
        {
            auto& pair = pairs[list == r->notes.get() ? 0 : 1];

            for (auto*& note : pair)
            {
                auto event = testnotes::makeNote (2.0f, 2.5f, 64);
                note = event.get();
                list->insert (std::move (event));
            }
        }

        const auto keep = [] (NoteEvent* note, Kept kept)
        {
            note->velocity = kept.velocity;
            note->strength = kept.strength;
        };

        // Velocity and strength are no keys of the lists: changing them in place turns the
        // two notes' order around and leaves both indexes valid.
        for (auto& pair : pairs)
        {
            keep (pair[0], c.a);
            keep (pair[1], c.b);
        }

        const auto saved = write (r);

        for (auto& pair : pairs)
        {
            keep (pair[0], c.b);
            keep (pair[1], c.a);
        }

        EXPECT_EQ (write (r), saved) << c.what;

        const auto restored = read (saved, 5);
        ASSERT_NE (restored, nullptr) << c.what;
        EXPECT_EQ (write (restored), saved) << c.what << ": saved again after a restore";
    }
}

// The notes' times are compared against the source window 0.25 to 60.75 s, not the song window. A
// note starting exactly at 60.75 is outside it, and a strength equal to the 0.3 threshold counts
// as shown.
TEST (PitchDataRecord, EachNoteIsWrittenInTheListItsValuesGiveItWhicheverListHoldsIt)
{
    // Where a restore's filters place it, so that a restored record saves as it was read.
    // The record's window: song 10 to 70.5 s from source 0.25 s; its threshold 0.3.
    struct Case { const char* what; float start, end, strength; bool shown; };

    const Case cases[] = {
        { "below the threshold", 1.0f, 1.5f, 0.2f, false },
        { "at the threshold", 1.0f, 1.5f, 0.3f, true },
        { "past the window's end", 70.0f, 70.5f, 0.9f, false },
        { "touching the window's end", 60.75f, 61.0f, 0.9f, false },
        { "within the window", 60.5f, 61.0f, 0.9f, true },
    };

    for (const auto& c : cases)
    {
        for (const auto heldBack : { false, true })
        {
            auto r = makeRecord();
            auto note = testnotes::makeNote (c.start, c.end, 64);
            note->strength = c.strength;
            (heldBack ? r->parkedNotes : r->notes)->insert (std::move (note));

            const auto restored = read (write (r), 5);
            ASSERT_NE (restored, nullptr) << c.what;
            const auto holds = [] (const NoteEventList& list)
            {
                return std::any_of (list.byStart.begin(), list.byStart.end(), [] (const auto& n) { return n->pitch == 64; });
            };

            EXPECT_EQ (holds (*restored->notes), c.shown) << c.what << (heldBack ? ", held back" : ", shown");
            EXPECT_EQ (holds (*restored->parkedNotes), ! c.shown) << c.what << (heldBack ? ", held back" : ", shown");
        }
    }
}

// The notes' start order holds in the bytes too: of notes equal in start and pitch the one
// with the later end comes first.
TEST (PitchDataRecord, OfNotesEqualInStartAndPitchTheLaterEndIsWrittenFirst)
{
    auto r = makeRecord();
    r->notes->insert (testnotes::makeNote (2.0f, 2.5f, 64));
    r->notes->insert (testnotes::makeNote (2.0f, 3.0f, 64));
    const auto saved = write (r);

    const auto offsetOf = [&saved] (float start, float end)
    {
        juce::MemoryOutputStream note;
        note.writeFloat (start);
        note.writeFloat (end);
        const auto* bytes = static_cast<const char*> (saved.getData());
        const auto* pattern = static_cast<const char*> (note.getData());
        // std::search returns the end pointer when the 8 bytes are not found, so a missing note
        // gives an offset equal to the block size.
        return std::search (bytes, bytes + saved.getSize(), pattern, pattern + note.getDataSize()) - bytes;
    };

    const auto longer = offsetOf (2.0f, 3.0f);
    const auto shorter = offsetOf (2.0f, 2.5f);
    // Only the shorter note is checked against the size: if it is found, the longer one is too,
    // because it was found at an earlier offset.
    ASSERT_LT (shorter, (std::ptrdiff_t) saved.getSize());
    EXPECT_LT (longer, shorter);
}

TEST (PitchDataRecord, ContainerVersionDecidesHowMatrixValuesAreStored)
{
    // Containers before version 5 hold floats; the writer only writes bytes, so the
    // float record is built by hand.
    RecordBytes floats;
    floats.out.writeInt (1);
    floats.out.writeString ("note");
    floats.out.writeInt (2);
    floats.out.writeInt (2);
    for (float v : { 0.123456f, 2.5f, -1.0f, 0.0f })
        floats.out.writeFloat (v);
    // After the 16 float bytes come one shown note, an empty parked list and the trailer.
    floats.noteList (1).noteList (0).trailer();

    const auto asFloats = read (floats.out.getData(), floats.out.getDataSize(), 4);
    ASSERT_NE (asFloats, nullptr);
    const auto& m = *asFloats->activations.at ("note");
    EXPECT_EQ (m.getRow (0)[0], 0.123456f);
    EXPECT_EQ (m.getRow (0)[1], 2.5f);
    EXPECT_EQ (m.getRow (1)[0], -1.0f);

    // A version-5 reader takes the same bytes as byte values and no longer lines up.
    testsupport::CerrCapture log;
    // Read as bytes, the 2 × 2 matrix uses only 4 of the 16 float bytes, so every later field is
    // read from the wrong offset.
    EXPECT_EQ (read (floats.out.getData(), floats.out.getDataSize(), 5), nullptr);
}

TEST (PitchDataRecord, ResultsWithoutNoteMatrixOrListsStillWrite)
{
    auto record = makeRecord();
    // The "onset" matrix remains but is not written, so removing "note" leaves a matrix count of 0
    // in the first four bytes.
    record->activations.erase ("note");
    record->parkedNotes.reset();

    const auto block = write (record);
    int count = -1;
    std::memcpy (&count, block.getData(), 4);
    EXPECT_EQ (count, 0);

    const auto r = read (block, 5);
    ASSERT_NE (r, nullptr);
    EXPECT_TRUE (r->activations.empty());
    EXPECT_EQ (r->notes->byStart.size(), 2u);
    // A record written without parked notes comes back with an empty parked list rather than a
    // null one.
    EXPECT_TRUE (r->parkedNotes->byStart.empty());

    juce::MemoryOutputStream out;
    // A null record writes no bytes at all, so a caller's stream is left as it was.
    EXPECT_FALSE (writePitchDataRecord (out, nullptr));
    EXPECT_EQ (out.getDataSize(), 0u);
}

TEST (PitchDataRecord, RowLimitIsAThousand)
{
    RecordBytes fits;
    // The row count limit is inclusive: 1000 rows are accepted and 1001 are refused, even though
    // the bytes for all rows are present.
    fits.matrix (1000, 2, 1).noteList (0).noteList (0).trailer();
    EXPECT_NE (read (fits.out.getData(), fits.out.getDataSize(), 5), nullptr);

    RecordBytes tooMany;
    tooMany.matrix (1001, 2, 1).noteList (0).noteList (0).trailer();
    testsupport::CerrCapture log;
    EXPECT_EQ (read (tooMany.out.getData(), tooMany.out.getDataSize(), 5), nullptr);
    // This failure logs the general ARA data message, unlike the short-row case below, which names
    // pitch data.
    EXPECT_EQ (log.countLinesStartingWith ("ERROR Reading ARA saved data!"), 1);
}

TEST (PitchDataRecord, DamagedRecordsFailWithOneErrorLine)
{
    struct Case
    {
        const char* what;
        std::function<void (RecordBytes&)> build;
    };

    const Case cases[] = {
        { "negative matrix count", [] (RecordBytes& b) { b.out.writeInt (-1); b.noteList (0).noteList (0).trailer(); } },
        { "matrix count beyond the data", [] (RecordBytes& b) { b.out.writeInt (100000000); } },
        { "negative columns", [] (RecordBytes& b) { b.matrix (2, 0, 1); b.out.setPosition (13); b.out.writeInt (-5); } },
        { "columns beyond the data", [] (RecordBytes& b) { b.matrix (88, 0, 1); b.out.setPosition (13); b.out.writeInt (0x7fffffff); b.noteList (0).noteList (0).trailer(); } },
        { "matrix at the very end", [] (RecordBytes& b) { b.matrix (2, 2, 1); } },
        { "note count beyond the data", [] (RecordBytes& b) { b.out.writeInt (0); b.noteList (std::numeric_limits<juce::int64>::max()); b.noteList (0).trailer(); } },
        { "note count past 32 bits", [] (RecordBytes& b) { b.out.writeInt (0); b.noteList ((juce::int64 (1) << 32) + 1); b.noteList (0).trailer(); } },
        { "negative pitch", [] (RecordBytes& b) { b.out.writeInt (0); b.noteList (1, -3).noteList (0).trailer(); } },
        { "note time not a number", [] (RecordBytes& b) { b.out.writeInt (0); b.noteList (1, 60, std::nanf ("")).noteList (0).trailer(); } },
        { "missing trailing values", [] (RecordBytes& b) { b.out.writeInt (0); b.noteList (0).noteList (0); b.out.writeFloat (0.1f); } },
    };

    for (const auto& c : cases)
    {
        RecordBytes bytes;
        c.build (bytes);
        testsupport::CerrCapture log;
        EXPECT_EQ (read (bytes.out.getData(), bytes.out.getDataSize(), 5), nullptr) << c.what;
        EXPECT_EQ (log.countLinesStartingWith ("ERROR"), 1) << c.what;
    }
}

TEST (PitchDataRecord, ShortByteRowReportsPitchData)
{
    RecordBytes bytes;
    bytes.matrix (1, 3, 1);
    // The cut removes the last of the three value bytes in the single row.
    juce::MemoryBlock cut (bytes.out.getData(), bytes.out.getDataSize() - 1);

    // A stream that cannot tell its length reaches the row read itself.
    struct UnknownLength : juce::MemoryInputStream
    {
        using MemoryInputStream::MemoryInputStream;
        // Returning -1 means the reader cannot compare the claimed size with the remaining length
        // before reading. The shortfall therefore appears during the row read itself.
        juce::int64 getTotalLength() override { return -1; }
    } in (cut, false);

    testsupport::CerrCapture log;
    EXPECT_EQ (readPitchDataRecord (in, 5), nullptr);
    EXPECT_EQ (log.countLinesStartingWith ("ERROR Reading ARA saved pitch data!"), 1);
}

TEST (PitchDataRecord, EveryTruncationFails)
{
    const auto block = write (makeRecord());
    testsupport::CerrCapture log;

    // Every prefix shorter than the full record must fail, from no bytes at all up to one byte
    // short, so every field's read is checked against running out.
    for (size_t size = 0; size < block.getSize(); ++size)
        ASSERT_EQ (read (block.getData(), size, 5), nullptr) << "cut at " << size;
}
