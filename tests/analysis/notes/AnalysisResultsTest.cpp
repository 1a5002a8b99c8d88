/*
 * Checks two plain data holders from the note analysis. Block2d allocates rows × cols zero-filled
 * values in row-major order and holds nothing when a dimension is zero or negative. A new
 * OutputResults starts with no activations, null note lists and the listed defaults.
 */
#include "analysis/notes/AAudioToPitch.h"

#include <gtest/gtest.h>

TEST (Block2d, IsZeroFilledRowMajorAndEmptyWithoutCells)
{
    Block2d<float> m (88, 6);
    EXPECT_EQ (m.data.size(), 528u);
    EXPECT_TRUE (std::all_of (m.data.begin(), m.data.end(), [] (float v) { return v == 0.0f; }));

    m.getRow (2)[3] = 1.5f;
    // In row-major order, row 2 and column 3 of a 6-column block is element 2 * 6 + 3 = 15.
    EXPECT_EQ (m.data[2 * 6 + 3], 1.5f);

    for (auto [rows, cols] : { std::pair { 0, 10 }, std::pair { 88, 0 }, std::pair { -1, 5 } })
    {
        const Block2d<float> empty (rows, cols);
        EXPECT_TRUE (empty.data.empty());
        // The stored dimensions must multiply to the empty size. For -1 rows, the stored values
        // therefore cannot keep the negative count.
        EXPECT_EQ ((size_t) empty.rows * (size_t) empty.cols, empty.data.size());
    }
}

TEST (OutputResults, NewRecordHoldsTheCreationValues)
{
    const AAudioToPitch::OutputResults r;
    EXPECT_TRUE (r.activations.empty());
    EXPECT_EQ (r.notes, nullptr);
    EXPECT_EQ (r.parkedNotes, nullptr);
    EXPECT_EQ (r.threshold, 0.1f);
    EXPECT_EQ (r.playbackStart, 0.0);
    EXPECT_EQ (r.playbackEnd, 0.0);
    EXPECT_EQ (r.sourceStart, 0.0);
    EXPECT_EQ (r.sourceEnd, 0.0);
    EXPECT_EQ (r.referenceHz, 0.0f);
    EXPECT_EQ (r.centsOffset, 0);
    EXPECT_EQ (r.colour, -1);
}
