/*
 * Turns mono samples into a constant-Q picture for a spectrogram layer. compute resets the layer,
 * checks its parameters, builds the transform and counts how many of the highest bands round to
 * the same MIDI pitch. drawBands then maps image rows to bands, takes magnitudes, log-compresses
 * them and writes each as the layer colour at an alpha scaled to the picture's own range. The
 * transform exists only during compute and is dropped after drawing. The image, the row pitches
 * and the column timing stay for readers, and a failed compute leaves no image.
 */
#include "analysis/spectrogram/SpectrogramGaborator.h"

#include "analysis/notes/Block2d.h"

#include <array>
#include <cmath>

namespace
{
constexpr double lowestAnalysedHz = 20.0;

// Largest power of two not above n, and 1 for n below 2: 1000 gives 512, 1024 stays 1024.
int floorPowerOfTwo (int n)
{
    int p = 1;

    while (p * 2 <= n)
        p *= 2;

    return p;
}

// MIDI pitch with the reference at 69: against 440 Hz, 880 Hz gives 81 and 220 Hz gives 57.
float midiPitchOf (double hz, double referenceHz)
{
    return (float) ((std::log2 (hz) - std::log2 (referenceHz)) * 12.0 + 69.0);
}
} // namespace

SpectrogramGaborator::SpectrogramGaborator (juce::String layerKey, int32_t layerColour)
    : SpectrogramBase (std::move (layerKey), layerColour)
{
}

SpectrogramGaborator::SpectrogramGaborator (const SpectrogramGaborator& other)
    : SpectrogramBase (other),
      sampleCount (other.sampleCount),
      sampleRate (other.sampleRate),
      analyzer (other.analyzer),
      hop (other.hop),
      bandsPerOctave (other.bandsPerOctave),
      rowCount (other.rowCount),
      referenceHz (other.referenceHz),
      tuningShift (other.tuningShift),
      secondsPerColumn (other.secondsPerColumn),
      lastBandPitch (other.lastBandPitch),
      bandsSharingLastPitch (other.bandsSharingLastPitch)
{
    sourceStart = 0.0;
}

void SpectrogramGaborator::reset()
{
    hop = 1024;
    bandsPerOctave = 12;
    rowCount = 96;
    referenceHz = 440.0;
    tuningShift = 0.0;
    analyzer.reset();
    image.reset();
    rowPitches.clear();
    sampleCount = 0;
    secondsPerColumn = 0.0;
}

void SpectrogramGaborator::setColour (int32_t newColour)
{
    // The analysis data is released after drawing, so a new colour shows only
    // after a new computation.
    colour = newColour;
}

int32_t SpectrogramGaborator::timeToColumn (double seconds) const
{
    // Rounds to the nearest column: at 48 kHz with hop 512, 1 s is 93.75 columns, so column 94;
    // negative times clamp to 0.
    return std::max (0, (int32_t) std::lround (seconds * sampleRate / hop));
}

bool SpectrogramGaborator::compute (const float* samples, int64_t count, double rate, int32_t bands,
                                    int32_t hopSize, double reference, float shiftSemitones, int32_t layerColour)
{
    reset();
    colour = layerColour;

    // Fewer than 12 bands would give 0 bins per semitone; a NaN reference also fails the > test.
    if (rate < 1.0 || bands < 12 || hopSize < 1 || ! (reference > 0.0))
        return false;

    bandsPerOctave = bands;
    hop = hopSize;
    sampleRate = rate;
    referenceHz = reference;
    // Stored with its sign reversed; drawBands turns it into a whole-band offset.
    tuningShift = -(double) shiftSemitones;

    analyzer = std::make_shared<const ConstantQTransform> (
        ConstantQTransform::Parameters { sampleRate, bandsPerOctave, lowestAnalysedHz, referenceHz });

    const auto lastBand = analyzer->getNumBands() - 1;
    lastBandPitch = (int32_t) std::lround (midiPitchOf (analyzer->getBandFrequency (lastBand), referenceHz));
    bandsSharingLastPitch = 0;

    // Walks down from the band below the highest and stops at the first band whose rounded pitch
    // differs.
    for (auto band = lastBand - 1; band >= 0
         && std::lround (midiPitchOf (analyzer->getBandFrequency (band), referenceHz)) == lastBandPitch; --band)
        ++bandsSharingLastPitch;

    referenceHz = 440.0;

    // The parameters stay set, but the transform is dropped so nothing keeps it alive.
    if (count <= 0 || samples == nullptr)
    {
        analyzer.reset();
        return false;
    }

    sampleCount = count;
    // Uses the hop as given, before drawBands may round it down to a power of two.
    secondsPerColumn = hop / sampleRate;

    const auto drawn = drawBands (samples, firstDrawnBand, endDrawnBand);
    analyzer.reset();
    return drawn;
}

bool SpectrogramGaborator::drawBands (const float* samples, int firstBand, int endBand)
{
    // Rounded before the column count: 48000 samples at hop 512 give 93 columns, and a hop of 1000
    // also becomes 512.
    hop = floorPowerOfTwo (hop);
    const auto columns = (int) (sampleCount / hop);
    // The requested band range, capped at the transform's band count: 268 to 1060 gives 792 rows.
    const auto rows = std::min (endBand - firstBand, analyzer->getNumBands());

    // Shorter than one column: nothing to draw, and no zero-width image.
    if (columns == 0 || rows <= 0)
        return false;

    // The tuning shift moves the drawn bands by whole bands; rows whose band falls
    // outside the analyser's range stay empty.
    const auto shiftBands = tuningShift * bandsPerOctave / 12.0;
    // A shiftSemitones of 2 gives shiftBands -18 at 108 per octave, so rows 0 to 17 get no band
    // and row 18 reads firstBand; a shift of -2 instead offsets every band by 18.
    const auto emptyTopRows = shiftBands < 0.0 ? (int) std::lround (-shiftBands) : 0;
    const auto bandOffset = shiftBands > 0.0 ? (int) std::lround (shiftBands) : 0;

    std::vector<int> bandOfRow ((size_t) rows, -1);

    for (int row = emptyTopRows; row < rows; ++row)
    {
        const auto band = firstBand + bandOffset + row - emptyTopRows;

        // Rows whose band lies past the transform keep -1.
        if (band < analyzer->getNumBands())
            bandOfRow[(size_t) row] = band;
    }

    auto matrix = std::make_shared<Block2d<float>> (rows, columns);

    if (! analyzer->computeMagnitudes (samples, sampleCount, hop, columns, bandOfRow, matrix->data.data()))
        return false;

    auto minValue = std::numeric_limits<float>::max();
    auto maxValue = std::numeric_limits<float>::lowest();

    for (auto& v : matrix->data)
    {
        // Log compression: 0 stays 0, and a magnitude of 0.036 gives log10 of 10, so 1.
        v = std::log10 (1.0f + 250.0f * v);
        minValue = std::min (minValue, v);
        maxValue = std::max (maxValue, v);
    }

    if (image == nullptr || image->getWidth() != columns || image->getHeight() != rows)
        image = std::make_shared<juce::Image> (juce::Image::ARGB, columns, rows, true, juce::SoftwareImageType());

    // The colour at each of the 256 alpha levels, built once so the pixel loop only indexes.
    std::array<juce::PixelARGB, 256> pixelOfAlpha;

    for (size_t alpha = 0; alpha < pixelOfAlpha.size(); ++alpha)
        pixelOfAlpha[alpha] = juce::Colour ((juce::uint32) colour).withAlpha ((juce::uint8) alpha).getPixelARGB();

    // All values equal: every pixel stays transparent rather than dividing by zero.
    const auto range = maxValue - minValue;

    {
        const juce::Image::BitmapData pixels (*image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < rows; ++row)
        {
            const auto* values = matrix->data.data() + (size_t) row * (size_t) columns;

            for (int column = 0; column < columns; ++column)
            {
                // A value a quarter of the way up the range becomes level 0.5 after the square
                // root, floored to 127 of 255, so alpha 127.
                auto x = range > 0.0f ? (values[column] - minValue) / range : 0.0f;

                if (x < 1.0f / 65536.0f)
                    x = 0.0f;

                const auto level = std::floor (std::sqrt (std::min (x, 1.0f)) * 255.0f) / 255.0f;
                const auto alpha = (size_t) std::lround (level * 255.0f);
                *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, row)) = pixelOfAlpha[alpha];
            }
        }
    }

    rowPitches.resize ((size_t) rows);

    // Pitch of band firstBand + row, without the shift's band offset used for drawing.
    for (int row = 0; row < rows; ++row)
        rowPitches[(size_t) row] = (int32_t) std::lround (midiPitchOf (analyzer->getBandFrequency (firstBand + row), referenceHz));

    return true;
}
