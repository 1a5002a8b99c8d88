#pragma once

#include <cstdint>
#include <vector>

/** A constant-Q filter bank with Gaussian band filters, computed with FFTW.

    Bands lie on a logarithmic grid of `bandsPerOctave` bands per octave anchored at the
    reference frequency. Band 0 is the highest grid frequency at or below half the sample
    rate and band numbers grow toward low frequencies, down to the last band at or above
    the minimum frequency; at 48 kHz with 108 bands per octave and 440 Hz the band at
    index 623 is centred on 440 Hz.

    The coefficient of a band at a sample is the signal filtered by the band's Gaussian
    (centred on the band, its width proportional to the band's frequency) and brought to
    baseband; its magnitude is the amplitude of a sinusoid at the band's centre. The signal
    counts as zero outside its range.

    The signal is filtered in overlapping blocks whose margins exceed the longest band
    window, so working memory does not grow with the signal's length. Several transforms
    may compute at once on different threads.
*/
class ConstantQTransform
{
public:
    struct Parameters
    {
        double sampleRate = 48000.0;
        int bandsPerOctave = 108;
        double minFrequency = 20.0;
        double referenceFrequency = 440.0;
    };

    explicit ConstantQTransform (const Parameters&);

    const Parameters& getParameters() const noexcept { return parameters; }
    int getNumBands() const noexcept { return numBands; }

    /** The centre frequency of a band in Hz. */
    double getBandFrequency (int band) const noexcept;

    /** Computes band magnitudes at the samples 0, hop, 2 hop ... (one column each).

        bandOfRow gives the band of each output row, or -1 for a row left at zero; out
        receives bandOfRow.size() rows of numColumns values, row-major. hop must be a
        power of two. Returns false for invalid arguments (out is then untouched).
    */
    bool computeMagnitudes (const float* samples, int64_t numSamples, int hop, int numColumns,
                            const std::vector<int>& bandOfRow, float* out) const;

private:
    struct BandFilter;

    double getBandSigmaHz (int band) const noexcept;

    Parameters parameters;
    int topBandSteps = 0;
    int numBands = 0;
};
