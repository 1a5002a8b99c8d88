/*
 * Renders one region's activation matrix into an image and maps time and note rows onto the matrix
 * cells. The constructor and setMatrix rebuild the row-to-pitch table. getImage renders lazily
 * while the image is marked dirty, which a new object and a new matrix are, and setColour renders
 * at once. A matrix without cells clears the image.
 */
#include "noteeditor/editor/SpectrogramBlock2d.h"

#include "noteeditor/piano/NoteRows.h"

#include <cmath>

// Bins per semitone below 1 become 1, and numRows is asked of the processor with that clamped
// value.
SpectrogramBlock2d::SpectrogramBlock2d (juce::String layerKey, std::shared_ptr<Matrix> activations, int bins,
                                        std::int32_t layerColour, const AAudioToPitch& processor)
    : SpectrogramBase (std::move (layerKey), layerColour),
      matrix (std::move (activations)),
      binsPerSemitone (std::max (1, bins)),
      lowestFrequency (processor.getMinFrequency()),
      numRows (processor.getNumCells (binsPerSemitone)),
      hopSize (processor.getHopSize()),
      sampleRate (processor.getSampleRate())
{
    if (matrix != nullptr)
        buildRowTable();
}

void SpectrogramBlock2d::setMatrix (std::shared_ptr<Matrix> activations)
{
    if (activations == nullptr)
        return;

    matrix = std::move (activations);
    imageDirty = true;
    buildRowTable();
}

void SpectrogramBlock2d::setColour (std::int32_t newColour)
{
    colour = newColour;

    if (matrix != nullptr)
        render();
}

std::shared_ptr<juce::Image> SpectrogramBlock2d::getImage (std::int32_t, double)
{
    if (imageDirty)
        render();

    return image;
}

std::int32_t SpectrogramBlock2d::timeToColumn (double seconds) const
{
    // Rounds to the nearest hop: at 44100 Hz with a hop of 512, 1 s is column 86 (86.13); negative
    // times give column 0.
    return std::max (0, (std::int32_t) std::round (seconds * sampleRate / hopSize));
}

void SpectrogramBlock2d::buildRowTable()
{
    // Centre each semitone's bins on the semitone: shift down by half a semitone's bins.
    const auto shift = -binsPerSemitone / 2;
    // Integer division: 3 bins give shift -1 and a base a third of a semitone lower; 1 bin gives
    // shift 0, the lowest frequency itself.
    const auto base = lowestFrequency * std::pow (2.0, shift / (12.0 * binsPerSemitone));
    // numRows / binsPerSemitone whole semitones are mapped.
    rowPitches = NoteRows::makeRowToMidi (binsPerSemitone, base, numRows / binsPerSemitone);
}

void SpectrogramBlock2d::render()
{
    // A matrix without cells has nothing to show, not even the last matrix's picture:
    // the editor skips a layer without image.
    if (! hasCells (matrix))
    {
        image.reset();
        imageDirty = false;
        return;
    }

    const auto rows = matrix->rows;
    const auto cols = matrix->cols;
    // One pixel per cell; the image needn't be cleared because the loops write every pixel.
    auto rendered = std::make_shared<juce::Image> (juce::Image::ARGB, cols, rows, false);
    const auto base = juce::Colour ((juce::uint32) colour);

    {
        const juce::Image::BitmapData pixels (*rendered, juce::Image::BitmapData::writeOnly);

        for (int r = 0; r < rows; ++r)
        {
            const auto* values = matrix->getRow (r);
            // Matrix row 0 goes to the bottom of the picture.
            const auto y = rows - 1 - r;

            for (int c = 0; c < cols; ++c)
            {
                const auto v = values[c] > 0.0f ? std::min (values[c], 1.0f) : 0.0f; // NaN too gives 0
                // Squaring keeps weak cells faint: activation 0.5 gives alpha 64, and 0.1 gives 3.
                const auto alpha = (juce::uint8) juce::roundToInt (255.0f * v * v);
                pixels.setPixelColour (c, y, base.withAlpha (alpha));
            }
        }
    }

    image = std::move (rendered);
    imageDirty = false;
}
