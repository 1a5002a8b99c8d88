#pragma once

#include "analysis/notes/AAudioToPitch.h"
#include "analysis/spectrogram/SpectrogramBase.h"

/** The note editor's picture of one region's pitch activations: one pixel per matrix cell,
    the lowest pitch at the bottom, in the track's note colour with an alpha that grows
    with the square of the activation, so weak activations stay nearly transparent.

    Message thread only. The image is rendered lazily and reused until the matrix or the
    colour changes.
*/
class SpectrogramBlock2d : public SpectrogramBase
{
public:
    using Matrix = Block2d<float>;

    SpectrogramBlock2d (juce::String layerKey, std::shared_ptr<Matrix> activations, int binsPerSemitone,
                        std::int32_t layerColour, const AAudioToPitch& processor);

    /** Takes new activations (a new analysis of the region); an empty pointer keeps the old picture. */
    void setMatrix (std::shared_ptr<Matrix> activations);
    const std::shared_ptr<Matrix>& getMatrix() const noexcept { return matrix; }

    /** Re-renders at once when a matrix is held. */
    void setColour (std::int32_t newColour) override;

    /** The rendered picture; an empty pointer while no matrix with cells was ever given. */
    std::shared_ptr<juce::Image> getImage (std::int32_t, double) override;

    std::int32_t getNumRows() const override { return numRows; }
    std::int32_t getBinsPerSemitone() const override { return binsPerSemitone; }
    std::int32_t timeToColumn (double seconds) const override;
    double getColumnDuration() const override { return hopSize / sampleRate; }

private:
    static bool hasCells (const std::shared_ptr<Matrix>& m) noexcept { return m != nullptr && m->rows > 0 && m->cols > 0; }
    void buildRowTable();
    void render();

    std::shared_ptr<Matrix> matrix;
    int binsPerSemitone;
    double lowestFrequency;
    int numRows;
    int hopSize;
    double sampleRate;
    bool imageDirty = true;

    JUCE_LEAK_DETECTOR (SpectrogramBlock2d)
};
