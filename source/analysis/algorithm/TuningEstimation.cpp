/*
 * Estimates how far a recording's tuning lies from A440 and turns that into a pitch-shift
 * decision. estimateReferencePitch resamples the audio to the tuning rate. ifptrack takes ifgram's
 * per-frame spectrum and instantaneous frequencies, keeps runs of bins whose frequency stays
 * steady and emits one weighted frequency and magnitude per run. estimate_tuning histograms the
 * louder peaks' offsets from the nearest semitone and picks the commonest. decideTuningCorrection
 * rounds the resulting reference to whole cents and ignores failed or small estimates. FFTW
 * planning and plan destruction share one mutex.
 */
#include "analysis/algorithm/TuningEstimation.h"

#include "analysis/algorithm/FftwPlannerLock.h"
#include "analysis/algorithm/MonoResampler.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Deleter that releases fftw_malloc memory with fftw_free.
struct FftwFree
{
    void operator() (void* p) const noexcept { fftw_free (p); }
};

struct FftwPlanDestroyer
{
    // FFTW's planner and plan destruction are not thread-safe, so destroying a plan takes the same
    // lock as planning does in ifgram.
    void operator() (fftw_plan p) const
    {
        const std::scoped_lock lock (getFftwPlannerMutex());
        fftw_destroy_plan (p);
    }
};

using FftwPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, FftwPlanDestroyer>;

template <typename T>
std::unique_ptr<T[], FftwFree> fftwArray (size_t count)
{
    return std::unique_ptr<T[], FftwFree> (static_cast<T*> (fftw_malloc (sizeof (T) * count)));
}

void reportError (const char* line)
{
    std::cerr << line << std::endl;
}

// Gives the smallest power of two not below n: 1000 gives 1024, and 0 or less gives 1.
int nextPowerOfTwo (int n)
{
    int p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

// Takes a copy so nth_element may reorder it, and the caller must pass a non-empty vector. For {3,
// 1, 2, 4}, the upper middle is 3 and the largest value below it is 2, giving 2.5.
double median (std::vector<double> values)
{
    const auto middle = values.size() / 2;
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) middle, values.end());
    const auto upper = values[middle];

    if (values.size() % 2 != 0)
        return upper;

    const auto lower = *std::max_element (values.begin(), values.begin() + (std::ptrdiff_t) middle);
    return (lower + upper) / 2.0;
}

/** Index of the fullest of the 102 deviation bins (lowest on ties); -1 when empty. */
int fullestDeviationBin (const std::vector<double>& deviations)
{
    // Upper edges of the bins: -0.505, -0.495, ..., 0.495, +inf (the open bins at both ends).
    constexpr int binCount = 102;
    // Bin j below 101 covers the range above edge j−1 up to edge j: 0.003 lands in bin 51 (up to
    // 0.005), whose centre is 0.0, and -0.5 lands in bin 1.
    std::vector<double> upperEdges (binCount);

    for (int j = 0; j < binCount - 1; ++j)
        upperEdges[(size_t) j] = -0.505 + 0.01 * j;

    upperEdges.back() = std::numeric_limits<double>::infinity();

    std::vector<int> counts (binCount, 0);
    bool anyCounted = false;

    for (const auto value : deviations)
    {
        // The first bin whose upper edge reaches the value; its lower edge is below it.
        const auto it = std::lower_bound (upperEdges.begin(), upperEdges.end(), value);

        if (it != upperEdges.end())
        {
            ++counts[(size_t) std::distance (upperEdges.begin(), it)];
            anyCounted = true;
        }
    }

    if (! anyCounted)
        return -1;

    // max_element returns the first maximum, so ties go to the lowest bin.
    return (int) std::distance (counts.begin(), std::max_element (counts.begin(), counts.end()));
}

// Bins 1 to 100 are centred on steps of 0.01 semitone from -0.5, and the two open end bins get
// ±0.501.
double deviationBinCentre (int bin)
{
    if (bin == 0)
        return -0.501;

    if (bin == 101)
        return 0.501;

    return -0.5 + 0.01 * (bin - 1);
}
} // namespace

// Computes the short-time spectrum with Hann windows of W samples, one every H samples, in FFTs of
// N. It also gives the instantaneous frequency in Hz of each of the first maxbin bins. Both are
// stored frame by frame as frames × maxbin values.
bool ifgram (const double* signal, int n, int N, int W, int H, double sampleRate, int maxbin,
             std::vector<double>& instantaneousFrequency, std::vector<std::complex<double>>& spectrum)
{
    if (signal == nullptr || n < 1)
    {
        reportError ("Error in ifgram: the signal size is 0.");
        return false;
    }

    if (N < 1 || H < 1 || maxbin < 1 || W < 1)
    {
        reportError ("Error in ifgram: the parameters are not correct.");
        return false;
    }

    // A non-power-of-two N is rounded up, so 1000 becomes 1024 and each frame gets more zero
    // padding.
    if ((N & (N - 1)) != 0)
    {
        std::cerr << "Warning in function ifgram: the fft length is not 2^{K}, pad slience at the end!";
        N = nextPowerOfTwo (N);
    }

    // The window must fit the FFT and the bins must lie below Nyquist, or the frame
    // buffers would be read and written out of bounds.
    if (W > N || maxbin > N / 2 + 1)
    {
        reportError ("Error in ifgram: the parameters are not correct.");
        return false;
    }

    // A signal shorter than one window has no frame: integer division alone would
    // round a negative remainder up to one frame and read past the signal.
    const int frames = n < W ? 0 : (n - W) / H + 1;

    instantaneousFrequency.assign ((size_t) frames * (size_t) maxbin, 0.0);
    spectrum.assign ((size_t) frames * (size_t) maxbin, {});

    // With no frame, both outputs are empty and the call still succeeds.
    if (frames == 0)
        return true;

    std::vector<double> win ((size_t) W), dwin ((size_t) W), ww ((size_t) maxbin);
    double windowSum = 0.0;

    for (int i = 0; i < W; ++i)
    {
        const auto phase = twoPi * i / W;
        win[(size_t) i] = 0.5 * (1.0 - std::cos (phase));
        // dwin is the Hann window's derivative over time, scaled by the sample rate.
        dwin[(size_t) i] = -(0.5 * twoPi * sampleRate / W) * std::sin (phase);
        windowSum += win[(size_t) i];
    }

    // A Hann window of W samples sums to W / 2, so norm is 4 / W, which brings a bin-centred
    // sinusoid's magnitude to about its amplitude.
    const double norm = 2.0 / windowSum;

    // Holds each bin's centre in radians per second; adding it below makes the phase derivative
    // absolute rather than relative to the bin.
    for (int k = 0; k < maxbin; ++k)
        ww[(size_t) k] = twoPi * sampleRate * k / N;

    const auto bins = (size_t) N / 2 + 1;
    auto derivativeInput = fftwArray<double> ((size_t) N);
    auto windowedInput = fftwArray<double> ((size_t) N);
    auto derivativeSpectrum = fftwArray<fftw_complex> (bins);
    auto windowedSpectrum = fftwArray<fftw_complex> (bins);

    if (derivativeInput == nullptr || windowedInput == nullptr || derivativeSpectrum == nullptr || windowedSpectrum == nullptr)
        throw std::bad_alloc();

    FftwPlan plan;
    {
        const std::scoped_lock lock (getFftwPlannerMutex());
        plan.reset (fftw_plan_dft_r2c_1d (N, windowedInput.get(), windowedSpectrum.get(), FFTW_ESTIMATE));
    }

    if (plan == nullptr)
    {
        reportError ("Error in ifgram: the parameters are not correct.");
        return false;
    }

    const int pad = (N - W) / 2;
    const int half = N / 2;

    for (int t = 0; t < frames; ++t)
    {
        std::fill_n (derivativeInput.get(), N, 0.0);
        std::fill_n (windowedInput.get(), N, 0.0);

        const double* frame = signal + (size_t) t * (size_t) H;

        // Each frame is centred in the FFT buffer and the halves are swapped, so
        // phases refer to the window's centre.
        for (int i = 0; i < W; ++i)
        {
            // With N 8 and W 4, pad is 2: samples 0 to 3 go to slots 6, 7, 0 and 1, which puts the
            // window's centre at slot 0.
            const auto rotated = (size_t) ((pad + i + half) % N);
            derivativeInput[rotated] = dwin[(size_t) i] * frame[i];
            windowedInput[rotated] = win[(size_t) i] * frame[i];
        }

        // One plan may run on other arrays because fftw_malloc gives them the same alignment as
        // the planned ones.
        fftw_execute_dft_r2c (plan.get(), derivativeInput.get(), derivativeSpectrum.get());
        fftw_execute_dft_r2c (plan.get(), windowedInput.get(), windowedSpectrum.get());

        for (size_t k = 0; k < (size_t) maxbin; ++k)
        {
            const double a = windowedSpectrum[k][0];
            const double b = windowedSpectrum[k][1];
            const double da = derivativeSpectrum[k][0] - ww[k] * b;
            const double db = derivativeSpectrum[k][1] + ww[k] * a;
            // g keeps an all-zero bin from dividing by zero, and that bin's frequency comes out as
            // 0.
            const double g = (a == 0.0 && b == 0.0) ? 1.0 : 0.0;
            const auto index = (size_t) t * (size_t) maxbin + k;

            spectrum[index] = std::complex<double> (a, b) * norm;
            // The phase derivative over the squared magnitude gives rad/s, and dividing by 2π
            // gives Hz.
            instantaneousFrequency[index] = (a * db - b * da) / (twoPi * (a * a + b * b + g));
        }
    }

    return true;
}

// Returns interleaved frequency and magnitude pairs, one pair per run of steady bins in each
// frame. If the input is empty, N is below 1 or ifgram fails, it returns the single error marker
// instead.
std::vector<double> ifptrack (const double* signal, int n, int N, double fminl, double fminu, double fmaxl, double fmaxu)
{
    const std::vector<double> errorTrack { TuningParameters::errorMarker };

    if (signal == nullptr || n < 1)
    {
        reportError ("Error in ifptrack: the signal size is 0.");
        return errorTrack;
    }

    if (N < 1)
    {
        reportError ("Error in ifptrack: the parameters are not correct.");
        return errorTrack;
    }

    constexpr double sampleRate = TuningParameters::sampleRate;
    // maxbin is the FFT bin nearest fmaxu, and W and H are half and a quarter of N.
    const int maxbin = (int) std::floor (N * fmaxu / sampleRate + 0.5);
    const int W = N / 2;
    const int H = N / 4;

    std::vector<double> I;
    std::vector<std::complex<double>> S;

    if (! ifgram (signal, n, N, W, H, sampleRate, maxbin, I, S))
    {
        std::cerr << "Error in function ifptrack.";
        return errorTrack;
    }

    const auto frames = maxbin > 0 ? I.size() / (size_t) maxbin : 0;
    // The steadiness limit shrinks as 1 / N when N grows.
    const double tolerance = 8268.75 / N;

    std::vector<double> track;
    std::vector<char> good ((size_t) maxbin), judged ((size_t) maxbin);

    for (size_t t = 0; t < frames; ++t)
    {
        const double* If = I.data() + t * (size_t) maxbin;
        const std::complex<double>* Sf = S.data() + t * (size_t) maxbin;

        for (int k = 0; k < maxbin; ++k)
        {
            double d = 0.0;

            if (maxbin > 1)
            {
                if (k == 0)
                    d = If[1] - If[0];
                else if (k == maxbin - 1)
                    d = If[maxbin - 1] - If[maxbin - 2];
                else
                    d = If[k + 1] - If[k - 1];
            }

            // A bin is steady when the frequency difference across its neighbours (one-sided at
            // the two ends) stays under the limit; a lone bin is always steady.
            judged[(size_t) k] = std::abs (d) < tolerance ? 1 : 0;
        }

        // An isolated good bin is no plateau; neighbours are judged as they were
        // before this pass, and the two end bins keep their verdict.
        good = judged;

        for (int k = 1; k < maxbin - 1; ++k)
            if (judged[(size_t) k] != 0 && judged[(size_t) k - 1] == 0 && judged[(size_t) k + 1] == 0)
                good[(size_t) k] = 0;

        // Each run of consecutive good bins becomes one peak, and k leaves the inner loop at the
        // run's first bad bin.
        for (int k = 0; k < maxbin;)
        {
            if (good[(size_t) k] == 0)
            {
                ++k;
                continue;
            }

            double magnitude = 0.0, weighted = 0.0;

            for (; k < maxbin && good[(size_t) k] != 0; ++k)
            {
                const auto m = std::abs (Sf[k]);
                magnitude += m;
                weighted += m * If[k];
            }

            // Gives the magnitude-weighted mean frequency of the run, or 0 for a silent run, which
            // the check below drops.
            double frequency = magnitude > 0.0 ? weighted / magnitude : 0.0;

            if (frequency > fmaxu)
                continue;

            // Peaks fade linearly between fmaxl and fmaxu, and between fminu and fminl: with fminl
            // 100 and fminu 200, a peak at 150 Hz keeps half its magnitude.
            if (frequency > fmaxl)
                magnitude *= std::max (0.0, (fmaxu - frequency) / (fmaxu - fmaxl));

            if (frequency < fminl)
                continue;

            if (frequency < fminu)
                magnitude *= (frequency - fminl) / (fminu - fminl);

            // Drops the non-positive frequencies that the lower limits let through.
            if (frequency <= 0.0)
                continue;

            track.push_back (frequency);
            track.push_back (magnitude);
        }
    }

    return track;
}

// Returns the commonest deviation, in semitones, of the louder peaks from the nearest semitone
// above A0. It returns 0 when no peak is found and the error marker when tracking failed.
double estimate_tuning (const double* signal, int n, int N, double fminl, double fminu, double fmaxl, double fmaxu)
{
    const auto track = ifptrack (signal, n, N, fminl, fminu, fmaxl, fmaxu);

    if (track.empty())
    {
        reportError ("Estimate tuning didn't find any pitches!");
        return 0.0;
    }

    if (track.front() == TuningParameters::errorMarker)
    {
        reportError ("Error in estimate_tuning finding pitches.");
        return TuningParameters::errorMarker;
    }

    const auto pairs = track.size() / 2;
    std::vector<double> magnitudes (pairs);

    for (size_t i = 0; i < pairs; ++i)
        magnitudes[i] = track[2 * i + 1];

    const auto medianMagnitude = median (magnitudes);
    std::vector<double> deviations;

    for (size_t i = 0; i < pairs; ++i)
    {
        // Only peaks above the median magnitude vote, so an all-equal track gives no deviation and
        // an estimate of 0.
        if (track[2 * i + 1] > medianMagnitude)
        {
            // ln(f / 27.5) × 12 / ln 2 gives semitones above A0: 445 Hz gives 48.196 and a
            // deviation of 0.196, which falls in bin 71, centred on 0.20.
            const auto semitonesAboveA0 = std::log (track[2 * i] * 0.03636363636363636) * 17.31234049066756;
            deviations.push_back (semitonesAboveA0 - std::floor (semitonesAboveA0 + 0.5));
        }
    }

    const auto bin = fullestDeviationBin (deviations);
    return bin < 0 ? 0.0 : deviationBinCentre (bin);
}

// Brings the samples to the tuning rate, estimates the deviation and returns the matching A
// reference along with the deviation. A failed resampling returns 0 as the reference, which
// decideTuningCorrection ignores.
ReferencePitchEstimate estimateReferencePitch (const std::vector<float>& samples, int sampleRate)
{
    constexpr int rate = TuningParameters::sampleRate;
    std::vector<float> resampled;
    const std::vector<float>* atRate = &samples;

    if (sampleRate != rate)
    {
        if (! resampleBuffer (sampleRate, rate, samples, resampled, 0))
        {
            reportError ("Error in estimateReferencePitch: the samples could not be resampled.");
            return { 0.0f, (float) TuningParameters::errorMarker };
        }

        atRate = &resampled;
    }

    // The estimate works in double, and the resampled float copy is released as soon as it is
    // converted.
    const std::vector<double> signal (atRate->begin(), atRate->end());
    resampled = {};

    // A signal longer than the int range is cut to its first INT_MAX samples.
    const auto deviation = estimate_tuning (signal.data(), (int) std::min<size_t> (signal.size(), (size_t) std::numeric_limits<int>::max()),
                                            TuningParameters::fftSize, TuningParameters::fminl, TuningParameters::fminu,
                                            TuningParameters::fmaxl, TuningParameters::fmaxu);

    // A deviation of 0.20 semitones gives 440 × 2^(0.2 / 12), about 445.1 Hz, and a deviation of 0
    // gives exactly 440 Hz.
    return { (float) (440.0 * std::pow (2.0, deviation / 12.0)), (float) deviation };
}

TuningCorrection decideTuningCorrection (float estimatedReferenceHz)
{
    // A failed estimate (reference 0 Hz, or anything not finite) corrects nothing;
    // it must never reach the logarithm or an integer conversion.
    if (! std::isfinite (estimatedReferenceHz) || estimatedReferenceHz <= 0.0f)
        return {};

    // Gives the reference's MIDI number, with 220 Hz as MIDI 57: 445 Hz gives 69.196.
    const auto midiNumber = (float) (std::log ((double) estimatedReferenceHz * 0.004545454545454545) * 17.31234049066756 + 57.0);
    // The small nudge keeps a value a hair below an integer from truncating to the semitone under
    // it.
    auto cents = (midiNumber - std::trunc (midiNumber + 0.00001f)) * 100.0f;

    // Folds the fraction into -50 to +50 cents: 435 Hz gives 68.802 and 80.2 cents, which becomes
    // -19.8 and rounds to -20.
    if (cents >= 50.0f)
        cents -= 100.0f;

    const auto rounded = (int) std::lround (cents);

    // A correction no larger than the dead band is left out.
    if (std::abs (rounded) <= TuningParameters::deadBandCents)
        return {};

    // The estimate stays as the reference, and the two cent values are the rounded cents and their
    // negation, such as 20 and -20 for 445 Hz.
    return { estimatedReferenceHz, rounded, -rounded };
}
