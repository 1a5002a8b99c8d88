/*
 * Checks moveNotesEarlier on a NoteEventList of four notes. Every start and end moves back by the
 * given seconds and stops at zero. The list's change stamp changes. Both the start-ordered and
 * end-ordered views stay sorted, and a note whose end falls below zero is kept.
 */
#include "analysis/algorithm/NoteLatency.h"

#include <gtest/gtest.h>

TEST (NoteLatency, MovesNotesEarlierClampingAtZeroAndKeepsTheOrders)
{
    NoteEventList notes;

    const auto add = [&notes] (float start, float end, int pitch)
    {
        auto note = std::make_unique<NoteEvent>();
        note->startTime = start;
        note->endTime = end;
        note->pitch = pitch;
        notes.insert (std::move (note));
    };

    add (0.012f, 0.060f, 60);  // clamped: start 0, end 0.012
    add (0.036f, 0.030f, 62);  // both clamp to 0 (a degenerate note stays a note)
    add (1.000f, 1.500f, 64);
    add (0.500f, 2.000f, 67);

    const auto stampBefore = notes.getChangeStamp();
    // Moving by 0.048 s takes 0.500 to 0.452, 2.000 to 1.952 and 1.000 to 0.952.
    moveNotesEarlier (notes, 0.048f);

    ASSERT_EQ (notes.byStart.size(), 4u);
    ASSERT_EQ (notes.byEnd.size(), 4u);
    EXPECT_NE (notes.getChangeStamp(), stampBefore);

    // The start order is the same as before the move, and the two notes clamped to 0 keep the
    // order they had.
    const std::vector<std::tuple<int, float, float>> expected {
        { 60, 0.0f, 0.012f }, { 62, 0.0f, 0.0f }, { 67, 0.452f, 1.952f }, { 64, 0.952f, 1.452f }
    };

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (notes.byStart[i]->pitch, std::get<0> (expected[i])) << i;
        EXPECT_NEAR (notes.byStart[i]->startTime, std::get<1> (expected[i]), 1.0e-6f) << i;
        EXPECT_NEAR (notes.byStart[i]->endTime, std::get<2> (expected[i]), 1.0e-6f) << i;
    }

    for (size_t i = 1; i < notes.byEnd.size(); ++i)
        EXPECT_LE (notes.byEnd[i - 1]->endTime, notes.byEnd[i]->endTime);
}
