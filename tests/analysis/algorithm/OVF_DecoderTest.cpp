/*
 * Checks OVF_Decoder, which turns onset, note and velocity matrices of 88 rows into a list of
 * notes. Activations builds the three matrices for a given number of frames and sets single cells.
 * A table of DecoderCase rows, each listing onset cells, spans of note values and the notes
 * expected, runs as a parameterised suite. Further tests cover velocity averaging, non-finite
 * values, bad matrix maps and parameter handling. Throughout, the expected pitch is row + 21 and a
 * time is frame × 0.024 + 0.012 s.
 */
#include "analysis/algorithm/OVF_Decoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float positiveInfinity = std::numeric_limits<float>::infinity();

struct Cell
{
    int row, frame;
    float value;
};

struct Span // frames [from, to) of one row
{
    int row, from, to;
    float value;
};

struct ExpectedNote
{
    int pitch, startFrame, endFrame;
    float strength;
};

struct Activations
{
    // Creates all three matrices by name, each with 88 rows and the given number of frames.
    explicit Activations (int frames)
    {
        for (const char* name : { "onset", "note", "velocity" })
            map[name] = std::make_shared<Block2d<float>> (88, frames);
    }

    // Writes one cell through the row pointer, so the row must be below 88 and the frame below the
    // frame count.
    void set (const char* name, int row, int frame, float value) { map[name]->getRow (row)[frame] = value; }

    AAudioToPitch::ActivationMap map;
};

std::shared_ptr<NoteEventList> decode (const AAudioToPitch::ActivationMap& map)
{
    // 384 samples per hop at 16000 Hz give frames of 0.024 s, which the time checks below use. The
    // cases assume the onset threshold of 0.1 that the default parameters give.
    OVF_Decoder decoder (384, 16000.0f, DecoderParameters());
    decoder.setActivations (map);
    return decoder.decode();
}

struct DecoderCase
{
    std::string name;
    int frames;
    std::vector<Cell> onsets;
    std::vector<Span> notes;
    std::vector<ExpectedNote> expected;
};

// How to read a row: { 30, 1, 0.9f } is an onset of 0.9 at row 30, frame 1; { 30, 0, 4, 0.9f }
// sets note values over frames 0 to 3; { 51, 5, 15, 0.9f } is a note expected at pitch 51 from
// frame 5 to 15 with strength 0.9. The cases pin down the rules: an onset must be strictly above
// 0.1, non-finite onsets start nothing, a row with no note values gives no note, and a single
// sounding frame is stretched to end two frames after the start.
const std::vector<DecoderCase> decoderCases = {
    { "four frames give no notes", 4, { { 30, 1, 0.9f } }, { { 30, 0, 4, 0.9f } }, {} },
    { "a NaN first onset value gives no notes", 20, { { 0, 0, notANumber }, { 30, 5, 0.9f } }, { { 30, 5, 15, 0.9f } }, {} },
    { "an onset of exactly the threshold starts nothing", 20, { { 30, 5, 0.1f } }, { { 30, 5, 15, 0.9f } }, {} },
    { "an onset just above the threshold starts a note", 20, { { 30, 5, 0.1000001f } }, { { 30, 5, 15, 0.9f } },
      { { 51, 5, 15, 0.1000001f } } },
    { "silent from the start on row 30 is dropped", 20, { { 30, 5, 0.9f } }, {}, {} },
    { "silent from the start on a bass row is dropped", 20, { { 10, 5, 0.9f } }, {}, {} },
    { "one sounding frame is raised to the minimum length", 20, { { 30, 5, 0.9f } }, { { 30, 5, 6, 0.3f } },
      { { 51, 5, 7, 0.9f } } },
    { "a bass note runs at least its minimum run", 20, { { 10, 5, 0.9f } }, { { 10, 5, 6, 0.5f } },
      { { 31, 5, 7, 0.9f } } },
    { "a one-frame gap does not end a note", 30, { { 40, 5, 0.9f } }, { { 40, 5, 10, 0.5f }, { 40, 11, 15, 0.5f } },
      { { 61, 5, 15, 0.9f } } },
    { "a weaker second onset on a sounding row is merged", 40, { { 40, 10, 0.9f }, { 40, 20, 0.5f } }, { { 40, 10, 30, 0.6f } },
      { { 61, 10, 30, 0.9f } } },
    { "a strong second onset cuts the first note", 40, { { 40, 10, 0.9f }, { 40, 20, 0.85f } }, { { 40, 10, 30, 0.6f } },
      { { 61, 10, 19, 0.9f }, { 61, 20, 30, 0.85f } } },
    { "a second onset after a silent frame starts its own note", 40, { { 40, 10, 0.9f }, { 40, 20, 0.5f } },
      { { 40, 10, 19, 0.6f }, { 40, 20, 30, 0.6f } }, { { 61, 10, 18, 0.9f }, { 61, 20, 30, 0.5f } } },
    { "merging into the last candidate of the list runs to the buffer end", 30, { { 87, 10, 0.9f }, { 87, 20, 0.5f } },
      { { 87, 10, 30, 0.6f } }, { { 108, 10, 29, 0.9f } } },
    { "a note falling silent in the last frame ends before that silence", 30, { { 50, 24, 0.9f } }, { { 50, 24, 29, 0.6f } },
      { { 71, 24, 28, 0.9f } } },
    { "an early long note gets strength 0.7, a later one keeps its onset", 30, { { 40, 2, 0.9f }, { 41, 4, 0.8f } },
      { { 40, 2, 7, 0.6f }, { 41, 4, 9, 0.6f } }, { { 61, 2, 7, 0.7f }, { 62, 4, 9, 0.8f } } },
    { "an early short note keeps its onset", 30, { { 40, 1, 0.9f } }, { { 40, 1, 3, 0.6f } }, { { 61, 1, 3, 0.9f } } },
    { "notes of several rows come out in start order", 30, { { 60, 5, 0.5f }, { 20, 8, 0.5f }, { 70, 8, 0.5f } },
      { { 60, 5, 12, 0.6f }, { 20, 8, 12, 0.6f }, { 70, 8, 12, 0.6f } },
      { { 81, 5, 12, 0.5f }, { 41, 8, 12, 0.5f }, { 91, 8, 12, 0.5f } } },
    { "infinite and NaN onsets start nothing", 30, { { 40, 5, positiveInfinity }, { 41, 5, notANumber } }, { { 40, 5, 15, 0.6f }, { 41, 5, 15, 0.6f } }, {} },
    { "NaN note values are silent", 30, { { 40, 5, 0.9f } }, { { 40, 5, 8, 0.6f }, { 40, 8, 20, notANumber } }, { { 61, 5, 8, 0.9f } } },
};

// An empty fixture, needed only so that TEST_P has a class naming the parameter type.
class OVF_DecoderCases : public testing::TestWithParam<DecoderCase>
{
};
} // namespace

TEST_P (OVF_DecoderCases, DecodesTheExpectedNotes)
{
    const auto& c = GetParam();
    Activations act (c.frames);

    for (const auto& o : c.onsets)
        act.set ("onset", o.row, o.frame, o.value);

    for (const auto& s : c.notes)
        for (int f = s.from; f < s.to; ++f)
            act.set ("note", s.row, f, s.value);

    const auto list = decode (act.map);
    ASSERT_NE (list, nullptr);
    // Both views must hold exactly the expected number of notes, so no note can be in one view and
    // missing from the other.
    ASSERT_EQ (list->byStart.size(), c.expected.size());
    ASSERT_EQ (list->byEnd.size(), c.expected.size());

    for (std::size_t i = 0; i < c.expected.size(); ++i)
    {
        const auto& e = *list->byStart[i];
        const auto& x = c.expected[i];
        EXPECT_EQ (e.pitch, x.pitch) << i;
        EXPECT_EQ (e.startFrame, x.startFrame) << i;
        EXPECT_EQ (e.endFrame, x.endFrame) << i;
        EXPECT_FLOAT_EQ (e.strength, x.strength) << i;
        // Times follow from frames. For example, frame 5 gives 5 × 0.024 + 0.012 = 0.132 s.
        EXPECT_FLOAT_EQ (e.startTime, (float) x.startFrame * 0.024f + 0.012f) << i;
        EXPECT_FLOAT_EQ (e.endTime, (float) x.endFrame * 0.024f + 0.012f) << i;
        EXPECT_TRUE (e.pitchBends.empty());
    }
}

// Test names come from each case's description, with every character that is not a letter or digit
// replaced by an underscore, because gtest accepts only such names.
INSTANTIATE_TEST_SUITE_P (Table, OVF_DecoderCases, testing::ValuesIn (decoderCases),
                          [] (const auto& testInfo)
                          {
                              std::string name;

                              for (char ch : testInfo.param.name)
                                  name += std::isalnum ((unsigned char) ch) ? ch : '_';

                              return name;
                          });

TEST (OVF_Decoder, VelocityIsTheMeanOfThreeValuesAroundTheStartClampedToTheBuffer)
{
    const struct
    {
        int start, firstFrame; // the three frames averaged start here
    } cases[] = {
        { 10, 9 },
        { 0, 0 },   // clamped at the buffer start
        { 28, 27 }, // clamped at the buffer end: frames F - 3 to F - 1
    };

    for (const auto& c : cases)
    {
        Activations act (30);
        act.set ("onset", 40, c.start, 0.9f);

        for (int f = c.start; f < 30; ++f)
            act.set ("note", 40, f, 0.5f);

        act.set ("velocity", 40, c.firstFrame, 0.9f);
        act.set ("velocity", 40, c.firstFrame + 1, 0.3f);
        act.set ("velocity", 40, c.firstFrame + 2, 0.6f);

        const auto list = decode (act.map);
        ASSERT_EQ (list->byStart.size(), 1u);
        // Each case averages the same three values: (0.3 + 0.9 + 0.6) / 3 = 0.6.
        EXPECT_FLOAT_EQ (list->byStart[0]->velocity, (0.3f + 0.9f + 0.6f) * 0.33333334f) << c.start;
    }
}

TEST (OVF_Decoder, NonFiniteVelocityReadsAsZero)
{
    Activations act (30);
    act.set ("onset", 40, 10, 0.9f);

    for (int f = 10; f < 16; ++f)
        act.set ("note", 40, f, 0.5f);

    // The NaN and the infinity on either side count as 0, which leaves 0.6 / 3 = 0.2.
    act.set ("velocity", 40, 9, notANumber);
    act.set ("velocity", 40, 10, 0.6f);
    act.set ("velocity", 40, 11, positiveInfinity);

    const auto list = decode (act.map);
    ASSERT_EQ (list->byStart.size(), 1u);
    EXPECT_FLOAT_EQ (list->byStart[0]->velocity, 0.6f * 0.33333334f);
}

TEST (OVF_Decoder, MissingOrMismatchedMatricesDecodeToAnEmptyList)
{
    Activations full (30);
    full.set ("onset", 40, 10, 0.9f);

    for (int f = 10; f < 16; ++f)
        full.set ("note", 40, f, 0.5f);

    // Three bad maps: two matrices missing, a null velocity entry, and a velocity matrix one frame
    // shorter than the others.
    auto onlyNote = full.map;
    onlyNote.erase ("onset");
    onlyNote.erase ("velocity");

    auto nullVelocity = full.map;
    nullVelocity["velocity"] = nullptr;

    auto shortVelocity = full.map;
    shortVelocity["velocity"] = std::make_shared<Block2d<float>> (88, 29);

    OVF_Decoder decoder (384, 16000.0f, DecoderParameters());

    for (const auto* map : { &onlyNote, &nullVelocity, &shortVelocity })
    {
        // Loading the full map first shows that a bad map also clears the frame count left by an
        // earlier good one.
        decoder.setActivations (full.map);
        EXPECT_EQ (decoder.getNumFrames(), 30);
        decoder.setActivations (*map);
        EXPECT_EQ (decoder.getNumFrames(), 0);
        EXPECT_TRUE (decoder.decode()->byStart.empty());
    }

    // A decoder that was never given activations also decodes to an empty list, not a null one.
    EXPECT_TRUE (OVF_Decoder (384, 16000.0f, DecoderParameters()).decode()->byStart.empty());
}

TEST (OVF_Decoder, ConstructionReplacesUnsetPitchRangeAndCallersMayChangeParameters)
{
    // Setting both ends of the range to −1 means they are replaced at construction by the model's
    // range, which is 24 to 100 here.
    DecoderParameters p;
    p.minPitch = -1;
    p.maxPitch = -1;
    p.modelLowestPitch = 24;
    p.modelHighestPitch = 100;
    OVF_Decoder decoder (384, 16000.0f, p);
    EXPECT_EQ (decoder.getParameters().minPitch, 24);
    EXPECT_EQ (decoder.getParameters().maxPitch, 100);

    // A higher onset threshold set through the record takes effect in the next decode.
    Activations act (30);
    act.set ("onset", 40, 10, 0.4f);

    for (int f = 10; f < 16; ++f)
        act.set ("note", 40, f, 0.5f);

    decoder.setActivations (act.map);
    ASSERT_EQ (decoder.decode()->byStart.size(), 1u);
    // With a lowest model pitch of 24, row 40 gives pitch 64 instead of the 61 the default cases
    // show.
    EXPECT_EQ (decoder.decode()->byStart[0]->pitch, 64);
    // getParameters gives the record the decoder reads on each decode. Raising the threshold to
    // 0.5, above the onset of 0.4, leaves nothing from the same activations.
    decoder.getParameters().onsetThreshold = 0.5f;
    EXPECT_TRUE (decoder.decode()->byStart.empty());
}
