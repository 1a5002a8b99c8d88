/*
 * Tests PitchModel's two note filters. Both move events between a result's shown notes and its
 * parkedNotes. filterByThreshold compares note strength with a given threshold, and filterByWindow
 * compares notes with the result's source window. A note held by either filter returns when both
 * allow it. The filters return false when no note moved, when the threshold is NaN or when the
 * result has no notes.
 */
#include "analysis/pitchmodel/PitchModel.h"
#include "support/NoteFixtures.h"
#include "support/analysis/NoteListFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


using ::testing::UnorderedElementsAreArray;

namespace
{
// Collects the pitches of shown notes only; parked notes are left out.
std::vector<int> shownPitches (const AAudioToPitch::OutputResults& r)
{
    std::vector<int> pitches;

    for (const auto& e : r.notes->byStart)
        pitches.push_back (e->pitch);

    return pitches;
}

} // namespace

TEST (NoteFilter, ThresholdHoldsBackAndBringsBackByStrength)
{
    auto r = makeResult ({ { 1, 2, 60, 0.65f }, { 2, 3, 62, 0.7f }, { 3, 4, 64, 0.9f }, { 4, 5, 65, 0.5f } });
    r->threshold = 0.6f;
    PitchModel::filterByWindow (r.get());

    // At 0.7, strengths 0.7 and 0.9 stay shown (equal passes), while 0.65 and 0.5 are parked.
    EXPECT_TRUE (PitchModel::filterByThreshold (r.get(), 0.7f));
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 62, 64 }));
    testnotes::expectConsistent (*r->notes);

    EXPECT_FALSE (PitchModel::filterByThreshold (r.get(), 0.7f));
    // Repeating the same threshold, or passing NaN, moves nothing.
    EXPECT_FALSE (PitchModel::filterByThreshold (r.get(), std::nanf ("")));

    // Nothing moves either way, but the threshold is recorded.
    EXPECT_FALSE (PitchModel::filterByThreshold (r.get(), 0.68f));
    EXPECT_FALSE (PitchModel::filterByThreshold (r.get(), 0.69f));
    EXPECT_FLOAT_EQ (r->threshold, 0.69f);

    // Lowering to 0.5 brings every parked note back, the 0.5 note included, so parkedNotes ends
    // empty.
    EXPECT_TRUE (PitchModel::filterByThreshold (r.get(), 0.5f));
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 60, 62, 64, 65 }));
    testnotes::expectConsistent (*r->notes);
    EXPECT_TRUE (r->parkedNotes->byStart.empty());
}

TEST (NoteFilter, WindowUsesTheSongTimelineAndTouchingNotesAreOutside)
{
    // The region plays source 1.0 s onwards from 2.0 s on the timeline (offset 1.0).
    auto r = makeResult ({ { 0.5f, 1.0f, 60 }, { 0.5f, 1.01f, 61 }, { 1.5f, 2.0f, 62 }, { 2.0f, 2.5f, 63 } }, 2.0, 1.0, 1.0);

    // Pitch 60 ends exactly at the window start and pitch 63 starts exactly at its end, so both
    // are held. Pitches 61 and 62 overlap the window.
    ASSERT_TRUE (PitchModel::filterByWindow (r.get()));
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 61, 62 }));
    testnotes::expectConsistent (*r->notes);
}

TEST (NoteFilter, ThresholdAndWindowTogetherShowOnlyStrongNotesInside)
{
    // The 50–51 s note is strong but outside the window. The 2–3 s note is inside but weak.
    auto r = makeResult ({ { 1, 2, 60, 0.9f }, { 50, 51, 61, 0.9f }, { 2, 3, 62, 0.2f } }, 0.0, 0.0, 10.0);
    ASSERT_TRUE (PitchModel::filterByThreshold (r.get(), 0.5f));
    PitchModel::filterByWindow (r.get());
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 60 }));

    // Lowering brings back the out-of-window note too; the window filter after it holds it again.
    ASSERT_TRUE (PitchModel::filterByThreshold (r.get(), 0.1f));
    PitchModel::filterByWindow (r.get());
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 60, 62 }));

    // Equal strength shows.
    ASSERT_TRUE (PitchModel::filterByThreshold (r.get(), 0.9f));
    PitchModel::filterByWindow (r.get());
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 60 }));
    testnotes::expectConsistent (*r->notes);
}

TEST (NoteFilter, SlidingWindowParksSomeAndBringsBackOthersWithConsistentIndexes)
{
    auto r = makeResult ({ { 0, 1, 60 }, { 1, 2, 61 }, { 2, 3, 62 }, { 3, 4, 63 }, { 4, 5, 64 }, { 5, 6, 65 } }, 0.0, 0.0, 3.0);
    PitchModel::filterByWindow (r.get());
    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 60, 61, 62 }));

    // Two notes leave the window and two others come in: the counts stay equal.
    r->sourceStart = 2.0;
    r->sourceEnd = 5.0;
    r->playbackStart = 0.0;
    r->playbackEnd = 3.0;
    const auto stampBefore = r->notes->getChangeStamp();
    PitchModel::filterByWindow (r.get());

    EXPECT_THAT (shownPitches (*r), UnorderedElementsAreArray ({ 62, 63, 64 }));
    // The stamp changes, so a reader rebuilds from the new indexes.
    EXPECT_NE (r->notes->getChangeStamp(), stampBefore);
    testnotes::expectConsistent (*r->notes);

    // Reading every end-index event would trip AddressSanitizer if one had moved away.
    for (const auto* e : r->notes->byEnd)
        EXPECT_GE (e->pitch, 62);
}

TEST (NoteFilter, ResultsWithoutNotesAreLeftAlone)
{
    AAudioToPitch::OutputResults r;
    // A default result has null notes, so neither filter acts and no parkedNotes list is made. A
    // null result also returns false.
    EXPECT_FALSE (PitchModel::filterByWindow (&r));
    EXPECT_FALSE (PitchModel::filterByThreshold (&r, 0.9f));
    EXPECT_EQ (r.parkedNotes, nullptr);
    EXPECT_FALSE (PitchModel::filterByWindow (nullptr));
}
