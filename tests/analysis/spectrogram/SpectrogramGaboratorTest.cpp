/*
 * Tests the spectrogram layer by computing it from synthetic sine tones at 48 kHz with a
 * 512-sample hop, then reading the resulting image. Small helpers make a tone, run compute on a
 * fresh layer and read a pixel's alpha or the loudest row of a column. The tests check the image
 * size and the row-to-pitch map, where a tone's energy lands, how a tuning shift moves the bands,
 * short and silent input, and what a copy keeps.
 */
#include "analysis/spectrogram/SpectrogramGaborator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gaboratortest
{
constexpr double rate = 48000.0;
constexpr int hop = 512;
// The colour passed to compute; the tone test expects its red channel at full value in the loudest
// pixel.
constexpr int32_t red = (int32_t) 0xffff0000;

std::vector<float> tone (double midiPitch, double seconds, float amplitude = 0.5f)
{
    // Equal-tempered pitch to frequency with MIDI 69 at 440 Hz; for example, pitch 60 gives about
    // 261.63 Hz.
    const auto hz = 440.0 * std::exp2 ((midiPitch - 69.0) / 12.0);
    // The length is truncated, so 1.5 s at 48 kHz gives 72000 samples.
    std::vector<float> s ((size_t) (seconds * rate));

    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * (double) i / rate);

    return s;
}

SpectrogramGaborator computed (const std::vector<float>& samples, float shiftSemitones = 0.0f)
{
    SpectrogramGaborator layer ("Track|clip.wav:spec", 0);
    layer.compute (samples.data(), (int64_t) samples.size(), rate, 108, hop, 440.0, shiftSemitones, red);
    return layer;
}

uint8_t alphaAt (const juce::Image& image, int column, int row)
{
    return image.getPixelAt (column, row).getAlpha();
}

int loudestRow (const juce::Image& image, int column)
{
    // The strict comparison keeps the earliest row on a tie, so an all-transparent column gives
    // row 0.
    int best = 0;

    for (int row = 1; row < image.getHeight(); ++row)
        if (alphaAt (image, column, row) > alphaAt (image, column, best))
            best = row;

    return best;
}

// The row whose band is centred on a MIDI pitch when nothing is shifted.
int centreRowOf (double midiPitch)
{
    // Nine bands per semitone, so each semitone moves the centre by 9 rows, with higher pitches
    // nearer row 0; pitch 70 lands 9 rows above pitch 69.
    return (int) std::lround (623 - 9.0 * (midiPitch - 69.0)) - SpectrogramGaborator::firstDrawnBand;
}

TEST (SpectrogramGaborator, ImageSizeRowsAndTimeMapping)
{
    auto layer = computed (tone (69, 1.0));
    const auto image = layer.getImage (0, 0.0);

    ASSERT_NE (image, nullptr);
    // 48000 / 512 is 93.75 columns, of which 93 are whole; the 792 rows are 88 semitones (21 to
    // 108) of 9 bands each.
    EXPECT_EQ (image->getWidth(), 93);
    EXPECT_EQ (image->getHeight(), 792);
    EXPECT_TRUE (layer.isSpectrogram());
    EXPECT_EQ (layer.getNumRows(), 96);
    EXPECT_EQ (layer.getBinsPerSemitone(), 9);
    EXPECT_NEAR (layer.getColumnDuration(), 512.0 / 48000.0, 1.0e-12);
    // A time before the start clamps to column 0, and one second, 93.75 columns, is given as
    // column 94.
    EXPECT_EQ (layer.timeToColumn (-1.0), 0);
    EXPECT_EQ (layer.timeToColumn (1.0), 94);

    const auto& pitches = layer.getRowPitches();
    ASSERT_EQ (pitches.size(), 792u);
    EXPECT_EQ (pitches.front(), 108);
    EXPECT_EQ (pitches.back(), 21);
    // Row 0 holds the highest pitch, so the pitches never rise going down; read in reverse, they
    // must be in ascending order.
    EXPECT_TRUE (std::is_sorted (pitches.rbegin(), pitches.rend()));

    for (int pitch = 21; pitch <= 108; ++pitch)
        EXPECT_EQ (pitches[(size_t) centreRowOf (pitch)], pitch);
}

TEST (SpectrogramGaborator, ToneIsLoudestInItsPitchRowsAtEveryColumn)
{
    for (const auto pitch : { 28, 45, 60, 69, 84, 100 })
    {
        auto layer = computed (tone (pitch, 1.5));
        const auto image = layer.getImage (0, 0.0);
        ASSERT_NE (image, nullptr);

        for (int column = 0; column < image->getWidth(); ++column)
        {
            const auto row = loudestRow (*image, column);
            // One row of slack either side of the centre band is allowed, but the row found must
            // still belong to the tone's own pitch.
            ASSERT_NEAR (row, centreRowOf (pitch), 1) << "pitch " << pitch << " column " << column;
            ASSERT_EQ (layer.getRowPitches()[(size_t) row], pitch);
        }

        // At mid-file, the centre pixel holds the full colour: opaque alpha and the red channel of
        // the colour passed in.
        EXPECT_EQ (alphaAt (*image, image->getWidth() / 2, centreRowOf (pitch)), 255);
        EXPECT_EQ (image->getPixelAt (image->getWidth() / 2, centreRowOf (pitch)).getRed(), 255);
    }
}

TEST (SpectrogramGaborator, TuningShiftMovesTheDrawnBands)
{
    const auto samples = tone (69, 1.0);

    // A sharp recording (+20 cents): the top two rows stay empty and the grid moves down.
    auto sharp = computed (samples, 0.2f);
    const auto sharpImage = sharp.getImage (0, 0.0);
    ASSERT_NE (sharpImage, nullptr);

    for (int column = 0; column < sharpImage->getWidth(); ++column)
    {
        EXPECT_EQ (alphaAt (*sharpImage, column, 0), 0);
        EXPECT_EQ (alphaAt (*sharpImage, column, 1), 0);
    }

    // +0.2 semitone times 9 bands is 1.8, which shows as a move of 2 rows down.
    EXPECT_EQ (loudestRow (*sharpImage, 40), centreRowOf (69) + 2);

    // A flat one (-20 cents): bands 270 to 1061 are drawn.
    auto flat = computed (samples, -0.2f);
    // -0.2 semitone is -1.8 bands, so the loudest row moves 2 rows up, while the top row still
    // belongs to pitch 108.
    EXPECT_EQ (loudestRow (*flat.getImage (0, 0.0), 40), centreRowOf (69) - 2);
    EXPECT_EQ (flat.getRowPitches().front(), 108);
}

TEST (SpectrogramGaborator, AudioShorterThanOneColumnDrawsNothing)
{
    for (const auto count : { 0, 1, hop - 1 })
    {
        // The vector has at least one element, so data() points at storage even when compute is
        // told the count is 0.
        std::vector<float> samples ((size_t) std::max (1, count), 0.25f);
        SpectrogramGaborator layer ("T|a:spec", 0);

        // 0, 1 and 511 samples all fall short of one 512-sample hop.
        EXPECT_FALSE (layer.compute (samples.data(), count, rate, 108, hop, 440.0, 0.0f, red)) << count;
        EXPECT_EQ (layer.getImage (0, 0.0), nullptr);
        EXPECT_TRUE (layer.getRowPitches().empty());
    }
}

TEST (SpectrogramGaborator, SilenceDrawsTransparentPixels)
{
    // Half a second of zeros at 48 kHz.
    const std::vector<float> silence (24000, 0.0f);
    auto layer = computed (silence);
    const auto image = layer.getImage (0, 0.0);
    ASSERT_NE (image, nullptr);

    for (int row = 0; row < image->getHeight(); ++row)
        for (int column = 0; column < image->getWidth(); ++column)
            ASSERT_EQ (alphaAt (*image, column, row), 0);
}

TEST (SpectrogramGaborator, CopySharesTheImageAndStartsItsSourceAtZero)
{
    auto layer = computed (tone (60, 0.5));
    layer.setPlaybackRange (2.0, 2.5);
    layer.setSourceRange (1.0, 1.5);

    const SpectrogramGaborator copy (layer);

    // The copy points at the same image object as the original.
    EXPECT_EQ (copy.image, layer.image);
    EXPECT_EQ (copy.key, layer.key);
    EXPECT_EQ (copy.getRowPitches(), layer.getRowPitches());
    EXPECT_DOUBLE_EQ (copy.playbackStart, 2.0);
    // In the copy, sourceStart returns to 0 while sourceEnd and playbackStart keep their values,
    // and the time-to-column mapping is unchanged.
    EXPECT_DOUBLE_EQ (copy.sourceStart, 0.0);
    EXPECT_DOUBLE_EQ (copy.sourceEnd, 1.5);
    EXPECT_EQ (copy.timeToColumn (0.5), layer.timeToColumn (0.5));
}
} // namespace gaboratortest
