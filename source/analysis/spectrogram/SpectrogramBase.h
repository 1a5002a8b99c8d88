#pragma once

#include "analysis/pitchmodel/ViewableLayer.h"

/** An image layer: one picture whose rows are pitches and whose columns are times. */
class SpectrogramBase : public ViewableLayer
{
public:
    using ViewableLayer::ViewableLayer;

    bool isSpectrogram() const override { return true; }
    std::shared_ptr<juce::Image> getImage (int32_t, double) override { return image; }

    virtual int32_t getNumRows() const = 0;
    virtual int32_t getBinsPerSemitone() const = 0;

    /** The image column of a time in seconds of the analysed audio (0 for negative times). */
    virtual int32_t timeToColumn (double seconds) const = 0;

    /** Seconds per image column. */
    virtual double getColumnDuration() const = 0;

    virtual bool hasOption14() const { return false; }

    std::shared_ptr<juce::Image> image;

protected:
    SpectrogramBase (const SpectrogramBase&) = default;
};
