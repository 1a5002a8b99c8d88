/*
 * Tests how SpectrogramBlock2d turns a pitch-by-time activation matrix into an image, and how it
 * maps rows to MIDI pitches and columns to time. Each test builds a matrix with matrixWith, where
 * only matrix row 0 carries values. It wraps the matrix in a layer with a colour and the shared
 * pitch processor, then reads back pixels or framing values. The cached image is checked for
 * reuse, for re-rendering as soon as the colour changes, and for removal when the matrix has no
 * cells.
 */
#include "analysis/algorithm/OVF_PitchProcessor.h"
#include "noteeditor/editor/SpectrogramBlock2d.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Passed to every layer for the model's framing, which sets the column duration checked below.
const OVF_PitchProcessor pitchProcessor;

std::shared_ptr<Block2d<float>> matrixWith (std::initializer_list<float> firstRowValues)
{
    // 88 rows, one per piano key, with only row 0 filled; that row is drawn as the bottom image
    // row.
    auto matrix = std::make_shared<Block2d<float>> (88, (int) firstRowValues.size());
    std::copy (firstRowValues.begin(), firstRowValues.end(), matrix->getRow (0));
    return matrix;
}
} // namespace

TEST (SpectrogramBlock2d, AlphaGrowsWithTheSquareOfTheActivation)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    SpectrogramBlock2d layer ("T|a:pitch", matrixWith ({ 0.5f, 1.2f, 1.0f, -0.3f, 0.0f, nan }), 1, (std::int32_t) 0xff20a040, pitchProcessor);

    const auto image = layer.getImage (0, 0.0);
    ASSERT_NE (image, nullptr);
    ASSERT_EQ (image->getWidth(), 6);
    ASSERT_EQ (image->getHeight(), 88);

    // Matrix row 0 (MIDI 21) is the bottom image row.
    const int expectedAlpha[] = { 64, 255, 255, 0, 0, 0 };

    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (image->getPixelAt (c, 87).getAlpha(), expectedAlpha[c]) << "column " << c;

    // At full activation the pixel is exactly the layer colour.
    EXPECT_EQ (image->getPixelAt (2, 87).getARGB(), 0xff20a040u);
    EXPECT_EQ (image->getPixelAt (2, 0).getAlpha(), 0);
    // Repeated requests return the same image object while matrix and colour are unchanged.
    EXPECT_EQ (layer.getImage (0, 0.0), image) << "reused until something changes";
}

TEST (SpectrogramBlock2d, ANewColourRendersAtOnce)
{
    SpectrogramBlock2d layer ("T|a:pitch", matrixWith ({ 1.0f }), 1, (std::int32_t) 0xff20a040, pitchProcessor);
    const auto before = layer.getImage (0, 0.0);

    // setColour renders into the image member straight away instead of on the next getImage.
    layer.setColour ((std::int32_t) 0xffc00000);
    EXPECT_NE (layer.image, before) << "rendered in setColour, not on the next request";
    EXPECT_EQ (layer.getImage (0, 0.0)->getPixelAt (0, 87).getARGB(), 0xffc00000u);

    // A new matrix is picked up too, and its two columns give a two-pixel-wide image.
    layer.setMatrix (matrixWith ({ 0.0f, 1.0f }));
    EXPECT_EQ (layer.getImage (0, 0.0)->getWidth(), 2);
}

TEST (SpectrogramBlock2d, WithoutCellsThereIsNothingToDraw)
{
    // With no matrix there is no image, even after a colour change.
    SpectrogramBlock2d none ("T|a:pitch", nullptr, 1, -1, pitchProcessor);
    EXPECT_EQ (none.getImage (0, 0.0), nullptr);
    none.setColour ((std::int32_t) 0xff00ff00);
    EXPECT_EQ (none.getImage (0, 0.0), nullptr);

    SpectrogramBlock2d empty ("T|a:pitch", std::make_shared<Block2d<float>> (88, 0), 1, -1, pitchProcessor);
    EXPECT_EQ (empty.getImage (0, 0.0), nullptr);

    // A new analysis without cells takes the old picture away, also after a colour change.
    for (const auto& [rows, cols] : { std::pair { 0, 0 }, std::pair { 88, 0 }, std::pair { 0, 4 } })
    {
        SpectrogramBlock2d layer ("T|a:pitch", matrixWith ({ 1.0f }), 1, (std::int32_t) 0xff20a040, pitchProcessor);
        ASSERT_NE (layer.getImage (0, 0.0), nullptr);

        layer.setMatrix (std::make_shared<Block2d<float>> (rows, cols));
        EXPECT_EQ (layer.getImage (0, 0.0), nullptr) << rows << " x " << cols;
        layer.setColour ((std::int32_t) 0xffc00000);
        EXPECT_EQ (layer.getImage (0, 0.0), nullptr) << rows << " x " << cols;
    }
}

TEST (SpectrogramBlock2d, RowsAndColumnsFollowTheModelsFraming)
{
    SpectrogramBlock2d layer ("T|a:pitch", matrixWith ({ 1.0f }), 1, -1, pitchProcessor);
    ASSERT_EQ (layer.getRowPitches().size(), 88u);
    // Row pitches run from the top: row 0 is MIDI 108 and the last row is MIDI 21, one semitone
    // per row.
    EXPECT_EQ (layer.getRowPitches().front(), 108);
    EXPECT_EQ (layer.getRowPitches().back(), 21);

    for (size_t row = 0; row < 88; ++row)
        EXPECT_EQ (layer.getRowPitches()[row], 108 - (int) row);

    EXPECT_EQ (layer.getNumRows(), 88);
    EXPECT_EQ (layer.getBinsPerSemitone(), 1);
    EXPECT_TRUE (layer.isSpectrogram());
    // Columns are 0.024 s apart, so 0.24 s / 0.024 = column 10, and negative times clamp to column
    // 0.
    EXPECT_DOUBLE_EQ (layer.getColumnDuration(), 0.024);
    EXPECT_EQ (layer.timeToColumn (0.24), 10);
    EXPECT_EQ (layer.timeToColumn (-1.0), 0);

    // Nine bins per semitone centre each key's bins on it.
    SpectrogramBlock2d fine ("T|a:pitch", std::make_shared<Block2d<float>> (792, 1), 9, -1, pitchProcessor);
    ASSERT_EQ (fine.getRowPitches().size(), 792u);
    EXPECT_EQ (fine.getRowPitches()[0], 108);
    EXPECT_EQ (fine.getRowPitches()[8], 108);
    EXPECT_EQ (fine.getRowPitches()[9], 107);
    EXPECT_EQ (fine.getRowPitches()[791], 21);
}
