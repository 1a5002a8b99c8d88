#pragma once

#include <complex>
#include <vector>

/** Estimation of a recording's tuning relative to A4 = 440 Hz.

    The chain follows the instantaneous-frequency method: an STFT whose bins carry
    the time derivative of their phase (ifgram), plateaus of neighbouring bins that
    agree on one frequency taken as pitched partials (ifptrack), and a histogram of
    how far those partials lie from the equal-tempered grid (estimate_tuning).

    Everything runs on an analysis worker thread; problems are reported as single
    lines on the standard error stream. Allocates: never call on the audio thread.
*/

/** Reference pitch of A4 in Hz and the deviation from 440 Hz in semitones. */
struct ReferencePitchEstimate
{
    float referenceHz = 440.0f;
    float deviation = 0.0f;
};

/** What the analysis does about an estimated reference pitch. */
struct TuningCorrection
{
    float referenceHz = 440.0f; // recorded in the results: 440 when nothing is corrected
    int centsOffset = 0;        // recorded deviation in cents, in [-50, 50)
    int shiftCents = 0;         // pitch shift to apply to the buffer; 0 means none
};

/** Sample rate, FFT size and frequency ramps of the estimate. */
namespace TuningParameters
{
    constexpr int sampleRate = 11025;
    constexpr int fftSize = 4096;
    constexpr double fminl = 100.0, fminu = 200.0, fmaxl = 800.0, fmaxu = 1600.0;
    constexpr double errorMarker = -99999.0;
    constexpr int deadBandCents = 5;
}

/** Estimates the reference pitch of a mono buffer at any rate; it is brought to
    11,025 Hz first. A tracker error gives a reference of 0 Hz (deviation -99999).
*/
ReferencePitchEstimate estimateReferencePitch (const std::vector<float>& samples, int sampleRate);

/** The deviation of the signal's partials from the equal-tempered grid, in
    semitones: the centre of the fullest 0.01-semitone histogram bin. 0 when no
    pitch was found, -99999 on a tracker error.
*/
double estimate_tuning (const double* signal, int n, int N, double fminl, double fminu, double fmaxl, double fmaxu);

/** Pitched partials as flat (frequency Hz, magnitude) pairs at 11,025 Hz; a track
    holding only -99999 reports an error. A signal shorter than one window (N / 2)
    has no frames and gives no pairs.
*/
std::vector<double> ifptrack (const double* signal, int n, int N, double fminl, double fminu, double fmaxl, double fmaxu);

/** Instantaneous frequency (Hz) and the complex spectrum of the first maxbin bins
    of every frame, bin fastest (frame t, bin k at t × maxbin + k). Frames are
    W samples, H apart; a signal shorter than W gives none. False on bad arguments.
*/
bool ifgram (const double* signal, int n, int N, int W, int H, double sampleRate, int maxbin,
             std::vector<double>& instantaneousFrequency, std::vector<std::complex<double>>& spectrum);

/** Turns an estimated reference into the correction the analysis applies: the
    deviation in cents from the grid, in [-50, 50); within the 6-cent dead band
    (|rounded cents| <= 5) nothing is corrected and 440 Hz / 0 cents are recorded.
    A reference that is not a finite positive number (a failed estimate) also
    gives 440 Hz / 0 cents, before any logarithm or rounding.
*/
TuningCorrection decideTuningCorrection (float estimatedReferenceHz);
