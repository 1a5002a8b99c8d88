#include "playback/capture/CapturePass.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The samples of a block beginning at start that lie before the given time. */
int samplesUntil (double time, double start, int numSamples, double sampleRate) noexcept
{
    return time > start ? (int) std::min ((double) numSamples, std::round ((time - start) * sampleRate)) : 0;
}
} // namespace

void CapturePass::reset (double sampleRate) noexcept
{
    passSampleRate = sampleRate;
    haveExpectedStart = false;
    havePassEnd = false;
    resuming = false;
    ended.store (false);
}

CapturePass::Take CapturePass::take (double startSeconds, int numSamples, double sampleRate,
                                     std::optional<double> secondsToLoopEnd) noexcept
{
    if (ended.load (std::memory_order_relaxed))
        return { numSamples, numSamples, false, false, false, startSeconds };

    // A block without samples (a host passing parameter changes) has no place to keep.
    if (numSamples <= 0)
        return { 0, 0, true, false, false, startSeconds };

    // The file holds the pass's rate: a block at another would play at the wrong speed.
    if (sampleRate != passSampleRate)
        return end (passEnd, startSeconds, sampleRate, numSamples, false);

    Take taken;

    // A block without a usable time (JUCE 7.0.5's VST3 client divides by a sample rate of 0)
    // follows on where the last one ended; its record has no place.
    if (! std::isfinite (startSeconds))
    {
        startSeconds = haveExpectedStart ? expectedStart : (resuming ? passEnd : 0.0);
        taken.takesRecord = false;
    }

    // Exactly 0 is what a host without seconds reads for every block, and what JUCE 7.0.5's
    // VST3 client clamps a pre-roll without quarters to: it places the block nowhere, and
    // where the block ends is then unknown too.
    const auto placed = startSeconds != 0.0;
    auto endSeconds = startSeconds + numSamples / sampleRate;

    // The song from host time 0 on: a clip never starts below 0.
    taken.firstSample = samplesUntil (0.0, startSeconds, numSamples, sampleRate);
    taken.endSample = numSamples;
    taken.startSeconds = startSeconds;

    if (resuming && ! placed)
    {
        // A block read as 0 s lies at or before the song's start: a resume there after a
        // pass that ended later is a locate back (a return to the start after a stop).
        if (passEnd > jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, numSamples, false);

        // Its record would repeat the pass's first one.
        taken.takesRecord = false;
    }
    else if (resuming)
    {
        if (startSeconds < passEnd - resumePreRollSeconds || startSeconds > passEnd + jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, numSamples, false);

        // The host's pre-roll before the place where it stopped was captured already.
        if (startSeconds < passEnd)
        {
            taken.firstSample = std::max (taken.firstSample, samplesUntil (passEnd, startSeconds, numSamples, sampleRate));
            taken.takesRecord = false;
        }
    }
    else if (haveExpectedStart
             && (placed ? std::abs (startSeconds - expectedStart) > jumpToleranceSeconds
                        : expectedStart > jumpToleranceSeconds))
    {
        // A block read as 0 s lies at or before the song's start whatever its real time:
        // after one that ended later, the host went back (a loop over the song's start).
        // A block held back then ended in a wrap to this place.
        const auto wentBack = ! placed || startSeconds < expectedStart;
        return end (expectedStart, startSeconds, sampleRate, numSamples, wentBack);
    }

    if (secondsToLoopEnd.has_value())
    {
        // The host wraps to its loop's start within this block: what follows the loop's
        // end comes from elsewhere.
        if (const auto loopEnd = startSeconds + *secondsToLoopEnd; loopEnd > startSeconds && loopEnd < endSeconds)
        {
            taken.endSample = std::max (taken.firstSample, samplesUntil (loopEnd, startSeconds, numSamples, sampleRate));
            endSeconds = startSeconds + taken.endSample / sampleRate;
        }
    }
    else
    {
        taken.holdsBack = true;
    }

    expectedStart = endSeconds;
    haveExpectedStart = placed;

    if (taken.firstSample < taken.endSample)
    {
        resuming = false;
        passEnd = endSeconds;
        havePassEnd = placed;
    }

    return taken;
}

void CapturePass::hostStopped() noexcept
{
    haveExpectedStart = false;
    resuming = havePassEnd;
}

std::optional<CapturePass::Jump> CapturePass::getJump() const noexcept
{
    if (! ended.load())
        return {};

    return jump;
}

CapturePass::Take CapturePass::end (double fromSeconds, double toSeconds, double sampleRate, int numSamples,
                                    bool dropsHeldBlock) noexcept
{
    jump = { fromSeconds, toSeconds, passSampleRate, sampleRate };
    ended.store (true);
    return { numSamples, numSamples, false, false, dropsHeldBlock, toSeconds };
}
