/*
 * Computes constant-Q band magnitudes block by block. Each block of samples, padded by margins,
 * gets one real forward FFT; each requested band then weights its spectrum bins with a precomputed
 * Gaussian, rotates its centre bin to zero and runs a shorter inverse FFT, giving a decimated
 * complex baseband whose magnitude is read at each column. Band geometry comes from topBandSteps
 * and numBands set in the constructor. Filters and buffers are made per call, while FFTW plans
 * come from a process-wide cache that takes the shared planner mutex.
 */
#include "platform/ConstantQTransform.h"

#include "analysis/algorithm/FftwPlannerLock.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <numbers>

namespace
{
/** Memory from fftwf_malloc (aligned as FFTW's plans expect), freed by RAII. */
struct FftwfDeleter
{
    // unique_ptr calls this only for a non-null pointer.
    void operator() (void* p) const noexcept { fftwf_free (p); }
};

template <typename T>
using FftwfBuffer = std::unique_ptr<T[], FftwfDeleter>;

template <typename T>
FftwfBuffer<T> makeFftwfBuffer (size_t count)
{
    // Gives a null buffer when fftwf_malloc fails; computeMagnitudes checks its buffers before
    // use.
    return FftwfBuffer<T> (static_cast<T*> (fftwf_malloc (sizeof (T) * count)));
}

// Band filters reach this many standard deviations from their centre, in frequency and in time.
constexpr double filterSupportSigmas = 5.0;

// A band's standard deviation in frequency, as a multiple of the spacing to its upper neighbour.
constexpr double bandwidthPerSpacing = 1.0;

// The smallest power of two not below n: 5 gives 8, 8 gives 8, anything up to 1 gives 1.
int64_t nextPowerOfTwo (int64_t n)
{
    int64_t p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

bool isPowerOfTwo (int n) noexcept
{
    // n & (n - 1) clears the lowest set bit, leaving zero only for a single set bit: 8 passes, 12
    // fails, and 0 and negatives are rejected.
    return n > 0 && (n & (n - 1)) == 0;
}

/** Plans by size, made once per process and shared by every thread (executing a plan
    on new arrays is thread-safe; making one is not). */
class PlanCache
{
public:
    ~PlanCache()
    {
        // Destroying plans also touches FFTW's planner state, so it takes the same lock as
        // planning.
        const std::scoped_lock lock (getFftwPlannerMutex());

        for (auto& [size, plan] : forward)
            fftwf_destroy_plan (plan);

        for (auto& [size, plan] : backward)
            fftwf_destroy_plan (plan);
    }

    fftwf_plan getRealForward (int size)
    {
        const std::scoped_lock lock (getFftwPlannerMutex());
        // operator[] inserts a null entry for a new size; a plan that fails stays null and is
        // tried again on the next call.
        auto& plan = forward[size];

        if (plan == nullptr)
        {
            // These buffers only serve planning and are freed at scope end; the plan is later run
            // through the new-array interface on other buffers of the same size from fftwf_malloc.
            auto in = makeFftwfBuffer<float> ((size_t) size);
            auto out = makeFftwfBuffer<fftwf_complex> ((size_t) size / 2 + 1);
            plan = fftwf_plan_dft_r2c_1d (size, in.get(), out.get(), FFTW_ESTIMATE);
        }

        return plan;
    }

    fftwf_plan getComplexBackwardInPlace (int size)
    {
        const std::scoped_lock lock (getFftwPlannerMutex());
        auto& plan = backward[size];

        if (plan == nullptr)
        {
            // In place, as it is executed.
            auto data = makeFftwfBuffer<fftwf_complex> ((size_t) size);
            // An unnormalised inverse transform, so results are not divided by the size.
            plan = fftwf_plan_dft_1d (size, data.get(), data.get(), FFTW_BACKWARD, FFTW_ESTIMATE);
        }

        return plan;
    }

private:
    std::map<int, fftwf_plan> forward, backward;
};

PlanCache& getPlanCache()
{
    static PlanCache cache;
    return cache;
}
} // namespace

/** One band's Gaussian weights over the spectrum bins of a block, and the decimation
    that keeps its baseband signal free of aliasing. */
struct ConstantQTransform::BandFilter
{
    // The spectrum bin that weights[0] applies to.
    int firstBin = 0;
    // The band centre rounded to a bin; this bin is rotated to baseband slot 0.
    int centreBin = 0;
    // A power of two no larger than hop, so every column falls on a whole baseband slot.
    int decimation = 1;
    // A plan from the shared cache, of size fftSize / decimation; the cache keeps it.
    fftwf_plan inverse = nullptr;
    std::vector<float> weights;
};

ConstantQTransform::ConstantQTransform (const Parameters& p)
    : parameters (p)
{
    // Whole grid steps from the reference up to half the sample rate; the epsilon stops a
    // frequency lying exactly on the grid from flooring one step low. With the defaults, 108 ×
    // log2 (24000 / 440) ≈ 623.09 gives 623, below the reference 481, so 1105 bands.
    const auto stepsPerOctave = (double) p.bandsPerOctave;
    topBandSteps = (int) std::floor (stepsPerOctave * std::log2 (0.5 * p.sampleRate / p.referenceFrequency) + 1.0e-9);
    const auto stepsBelowReference = (int) std::floor (stepsPerOctave * std::log2 (p.referenceFrequency / p.minFrequency) + 1.0e-9);
    numBands = std::max (0, topBandSteps + stepsBelowReference + 1);
}

double ConstantQTransform::getBandFrequency (int band) const noexcept
{
    // Band 0 lies topBandSteps above the reference and each band is one step lower: band 623 of
    // the defaults gives exactly 440 Hz.
    return parameters.referenceFrequency * std::exp2 ((double) (topBandSteps - band) / parameters.bandsPerOctave);
}

double ConstantQTransform::getBandSigmaHz (int band) const noexcept
{
    // The gap to the next band up: at 108 bands per octave it is 2^(1/108) − 1 ≈ 0.00644 of the
    // frequency, about 2.83 Hz at 440 Hz.
    return getBandFrequency (band) * (std::exp2 (1.0 / parameters.bandsPerOctave) - 1.0) * bandwidthPerSpacing;
}

bool ConstantQTransform::computeMagnitudes (const float* samples, int64_t numSamples, int hop, int numColumns,
                                            const std::vector<int>& bandOfRow, float* out) const
{
    if (! isPowerOfTwo (hop) || numColumns < 0 || numSamples < 0 || (numSamples > 0 && samples == nullptr)
        || out == nullptr || numBands == 0)
        return false;

    const auto numRows = bandOfRow.size();
    // Zeroed before any early true return, so rows with -1 or out-of-range bands stay zero.
    std::fill (out, out + numRows * (size_t) numColumns, 0.0f);

    int lowestBand = -1;

    // The highest band index is the lowest frequency and so the longest window.
    for (auto band : bandOfRow)
        if (band >= 0 && band < numBands)
            lowestBand = std::max (lowestBand, band);

    if (numColumns == 0 || lowestBand < 0)
        return true;

    const auto fs = parameters.sampleRate;

    // Margins longer than the longest (lowest) band window, in whole hops so that
    // every block starts on a column.
    const auto longestSigmaSeconds = 1.0 / (2.0 * std::numbers::pi * getBandSigmaHz (lowestBand));
    // Five time sigmas in samples, rounded up to whole hops: 0.0562 × 5 × 48000 ≈ 13488 samples,
    // which at hop 512 becomes 27 hops, 13824 samples.
    const auto marginHops = (int64_t) std::ceil (filterSupportSigmas * longestSigmaSeconds * fs / hop);
    const auto margin = std::max<int64_t> (1, marginHops) * hop;
    const auto span = (int64_t) numColumns * hop;
    // The smaller of a block holding every column and one four margins long, so each block keeps
    // at least half its length for columns. Example: 100 columns at hop 512 with a margin of 13824
    // give 131072 against 65536, so 65536 and 74 columns per block.
    const auto fftSize = (int) std::min (nextPowerOfTwo (2 * margin + span), nextPowerOfTwo (4 * margin));
    const auto columnsPerBlock = (int) ((fftSize - 2 * margin) / hop);

    std::map<int, BandFilter> filters;

    for (auto band : bandOfRow)
    {
        // One filter per distinct valid band, however many rows name it.
        if (band < 0 || band >= numBands || filters.count (band) != 0)
            continue;

        auto& filter = filters[band];
        const auto sigmaHz = getBandSigmaHz (band);
        const auto centre = getBandFrequency (band) * fftSize / fs;
        const auto sigmaBins = sigmaHz * fftSize / fs;

        filter.decimation = hop;

        // Halves the decimation until the decimated rate covers the filter's ten-sigma span: at
        // 440 Hz, 48000 / 512 = 93.75 Hz already exceeds 28.3 Hz and 512 stays.
        while (filter.decimation > 1 && fs / filter.decimation < 2.0 * filterSupportSigmas * sigmaHz)
            filter.decimation /= 2;

        // The half-width stays under half the decimated length, so the rotated bins never overlap
        // each other.
        const auto halfWidth = std::min (filterSupportSigmas * sigmaBins, 0.5 * fftSize / filter.decimation - 1.0);
        filter.inverse = getPlanCache().getComplexBackwardInPlace (fftSize / filter.decimation);
        filter.centreBin = (int) std::lround (centre);
        // Bins are held within 0..fftSize / 2, the range of the real spectrum.
        filter.firstBin = std::max (0, (int) std::ceil (centre - halfWidth));
        const auto lastBin = std::min (fftSize / 2, (int) std::floor (centre + halfWidth));

        // Scaled so that a sinusoid at the centre gives its amplitude.
        for (int bin = filter.firstBin; bin <= lastBin; ++bin)
        {
            const auto z = (bin - centre) / sigmaBins;
            // A real sinusoid of amplitude A shows as A × fftSize / 2 at its bin, so the 2 /
            // fftSize factor turns the centre weight into A.
            filter.weights.push_back ((float) (std::exp (-0.5 * z * z) * 2.0 / fftSize));
        }
    }

    const auto forwardPlan = getPlanCache().getRealForward (fftSize);
    auto block = makeFftwfBuffer<float> ((size_t) fftSize);
    auto spectrum = makeFftwfBuffer<fftwf_complex> ((size_t) fftSize / 2 + 1);
    auto baseband = makeFftwfBuffer<fftwf_complex> ((size_t) fftSize);

    const auto anyPlanMissing = std::any_of (filters.begin(), filters.end(),
                                             [] (const auto& entry) { return entry.second.inverse == nullptr; });

    // Any allocation or planning failure ends the call here.
    if (forwardPlan == nullptr || anyPlanMissing || block == nullptr || spectrum == nullptr || baseband == nullptr)
        return false;

    for (int firstColumn = 0; firstColumn < numColumns; firstColumn += columnsPerBlock)
    {
        const auto endColumn = std::min (numColumns, firstColumn + columnsPerBlock);
        // Each block begins a margin before its first column, so every column in it lies at least
        // a margin from both block edges.
        const auto blockStart = (int64_t) firstColumn * hop - margin;

        for (int i = 0; i < fftSize; ++i)
        {
            const auto s = blockStart + i;
            // Samples before 0 or from numSamples on count as zero.
            block[(size_t) i] = (s >= 0 && s < numSamples) ? samples[s] : 0.0f;
        }

        fftwf_execute_dft_r2c (forwardPlan, block.get(), spectrum.get());

        for (size_t row = 0; row < numRows; ++row)
        {
            const auto found = filters.find (bandOfRow[row]);

            if (found == filters.end())
                continue;

            const auto& filter = found->second;
            const auto length = fftSize / filter.decimation;
            // The whole decimated length is cleared because only bins that carry weights are
            // written below.
            std::fill_n (&baseband[0][0], 2 * (size_t) length, 0.0f);

            for (size_t i = 0; i < filter.weights.size(); ++i)
            {
                const auto bin = filter.firstBin + (int) i;
                // A circular shift putting centreBin at slot 0 and wrapping lower bins to the top:
                // length 128, centreBin 1000 and bin 995 give slot 123.
                const auto slot = ((bin - filter.centreBin) % length + length) % length;
                baseband[(size_t) slot][0] = spectrum[(size_t) bin][0] * filter.weights[i];
                baseband[(size_t) slot][1] = spectrum[(size_t) bin][1] * filter.weights[i];
            }

            // In place; slot k then holds the baseband at block sample k × decimation.
            fftwf_execute_dft (filter.inverse, baseband.get(), baseband.get());

            auto* rowOut = out + row * (size_t) numColumns;

            for (int column = firstColumn; column < endColumn; ++column)
            {
                // Exact, since the margin is a whole number of hops and the decimation divides
                // hop: the first column of a block with margin 13824 and decimation 512 reads slot
                // 27.
                const auto slot = (size_t) (((int64_t) column * hop - blockStart) / filter.decimation);
                // Only the magnitude is kept; the phase left by the rotation is dropped.
                rowOut[column] = std::hypot (baseband[slot][0], baseband[slot][1]);
            }
        }
    }

    return true;
}
