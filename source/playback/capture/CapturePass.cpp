#include "playback/capture/CapturePass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
    havePlace = false;
    unplacedSamples = 0;
    heldUnplacedSamples = 0;
    haveQuarterOffset = false;
    haveZeroBlockQuarters = false;
    heldLoopBlock.reset();
    leftOutSamples.store (0);
    ended.store (false);
}

CapturePass::Take CapturePass::take (double startSeconds, int numSamples, double sampleRate,
                                     const std::optional<HostQuarters>& quarters) noexcept
{
    if (ended.load (std::memory_order_relaxed))
        return { numSamples, numSamples, false, false, allHeldSamples, startSeconds, numSamples };

    // A block without samples (a host passing parameter changes) has no place to keep.
    if (numSamples <= 0)
        return { 0, 0, true, false, allHeldSamples, startSeconds, 0 };

    // The file holds the pass's rate: a block at another would play at the wrong speed.
    if (sampleRate != passSampleRate)
        return end (passEnd, startSeconds, sampleRate, numSamples,
                    heldLoopBlock.has_value() ? heldLoopBlock->lastEndSample - heldLoopBlock->firstSample : allHeldSamples);

    Take taken;
    const auto hasTime = std::isfinite (startSeconds);

    // A block without a usable time (JUCE 7.0.5's VST3 client divides by a sample rate of 0)
    // follows on where the last one ended.
    if (! hasTime)
    {
        if (! havePlace)
            return takeWithoutPlace (numSamples);

        startSeconds = followOnSeconds();
    }

    // A host whose seconds stay at 0 while its quarters advance gives no time in seconds
    // either: such a block follows on like one without a time.
    const auto readsZeroWithQuarters = hasTime && startSeconds == 0.0 && quarters.has_value();

    if (readsZeroWithQuarters && quartersGoOnFromZero (*quarters))
        startSeconds = followOnSeconds();

    // Exactly 0 without quarters is what a host without seconds read for every block, and
    // what JUCE 7.0.5's VST3 client clamps a pre-roll to: it places the block at or before
    // the song's start, nowhere exactly, and where the block ends is then unknown too.
    const auto placed = startSeconds != 0.0 || (hasTime && quarters.has_value());
    const auto endSeconds = startSeconds + numSamples / sampleRate;

    // The song from host time 0 on: a clip never starts below 0.
    taken.firstSample = samplesUntil (0.0, startSeconds, numSamples, sampleRate);
    taken.endSample = numSamples;
    taken.startSeconds = startSeconds;

    if (resuming && ! placed)
    {
        // A block read as 0 s lies at or before the song's start: a resume there after a
        // pass that ended later is a locate back (a return to the start after a stop).
        if (passEnd > jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, numSamples, allHeldSamples);

        // Its record would repeat the pass's first one.
        taken.takesRecord = false;
    }
    else if (resuming)
    {
        if (startSeconds < passEnd - resumePreRollSeconds || startSeconds > passEnd + jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, numSamples, allHeldSamples);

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
        return jumpFrom (startSeconds, placed, numSamples, sampleRate, quarters);
    }

    if (! havePlace)
        taken.keepsHeldSamples = placeUnplacedBefore (startSeconds, taken.firstSample, sampleRate) ? allHeldSamples : 0;

    if (quarters.has_value() && placed && hasTime)
        learnQuarterOffset (startSeconds, *quarters);

    taken.holdsBack = true;
    taken.lastEndSample = numSamples;
    auto lastEndSeconds = endSeconds;
    heldLoopBlock.reset();

    if (quarters.has_value() && quarters->loopEnd.has_value())
    {
        // Where nothing follows, the host's loop end as the block's tempo places it is the
        // best there is: what follows it comes from the loop's start.
        if (const auto loopEnd = startSeconds + secondsToQuarter (*quarters->loopEnd, startSeconds, *quarters);
            loopEnd > startSeconds && loopEnd < endSeconds)
        {
            taken.lastEndSample = std::max (taken.firstSample, samplesUntil (loopEnd, startSeconds, numSamples, sampleRate));
            lastEndSeconds = startSeconds + taken.lastEndSample / sampleRate;
        }

        heldLoopBlock = HeldLoopBlock { startSeconds, taken.firstSample, numSamples, taken.lastEndSample, quarters->loopStart };
    }

    expectedStart = endSeconds;
    haveExpectedStart = placed;
    haveZeroBlockQuarters = readsZeroWithQuarters;

    if (readsZeroWithQuarters)
    {
        zeroBlockQuartersLength = numSamples / sampleRate * quarters->bpm / 60.0;
        zeroBlockQuartersEnd = quarters->position + zeroBlockQuartersLength;
    }

    if (taken.firstSample < taken.endSample)
    {
        resuming = false;
        passEnd = lastEndSeconds;
        havePassEnd = placed;
    }

    return taken;
}

CapturePass::Take CapturePass::takeWithoutPlace (int numSamples) noexcept
{
    // Held back until the first block with a time shows whether it lies just before that
    // block or before the song's start; a later block without a time keeps it.
    unplacedSamples += numSamples;
    heldUnplacedSamples = numSamples;
    return { 0, numSamples, true, true, allHeldSamples, std::numeric_limits<double>::quiet_NaN(), numSamples };
}

double CapturePass::followOnSeconds() const noexcept
{
    return haveExpectedStart ? expectedStart : (resuming ? passEnd : 0.0);
}

bool CapturePass::quartersGoOnFromZero (const HostQuarters& quarters) const noexcept
{
    // Within the host's quarter rounding of where the last block read as 0 s ended, and
    // nearer there than to where it began: a host that went back to 0 s stays there.
    return haveZeroBlockQuarters
        && std::abs (quarters.position - zeroBlockQuartersEnd) <= std::min (quarterRoundingLimit, zeroBlockQuartersLength / 2.0);
}

bool CapturePass::placeUnplacedBefore (double startSeconds, int firstSample, double sampleRate) noexcept
{
    havePlace = true;
    const auto held = std::exchange (heldUnplacedSamples, 0);
    const auto fits = firstSample == 0 && startSeconds * sampleRate >= (double) unplacedSamples - 0.5;
    unplacedSamples = 0;

    if (fits || held == 0)
        return true;

    leftOutSamples.store (held);
    return false;
}

void CapturePass::learnQuarterOffset (double startSeconds, const HostQuarters& quarters) noexcept
{
    const auto offset = quarters.position - startSeconds * quarters.bpm / 60.0;

    if (haveQuarterOffset && quarters.bpm == quarterOffsetBpm
        && std::max (quarterOffsetHigh, offset) - std::min (quarterOffsetLow, offset) <= quarterRoundingLimit)
    {
        quarterOffsetLow = std::min (quarterOffsetLow, offset);
        quarterOffsetHigh = std::max (quarterOffsetHigh, offset);
        return;
    }

    quarterOffsetLow = quarterOffsetHigh = offset;
    quarterOffsetBpm = quarters.bpm;
    haveQuarterOffset = true;
}

double CapturePass::secondsToQuarter (double quarter, double startSeconds, const HostQuarters& quarters) const noexcept
{
    // The host's quarters may be rounded where its seconds are exact (Ardour 7 rounds them
    // to 1/1920 quarter: up to 6 samples at 120 bpm). At a steady tempo they lie on one
    // line over the seconds, whose offset every block of the pass narrows down.
    const auto ownOffset = quarters.position - startSeconds * quarters.bpm / 60.0;
    const auto onLine = haveQuarterOffset && quarters.bpm == quarterOffsetBpm
                     && ownOffset >= quarterOffsetLow - quarterRoundingLimit
                     && ownOffset <= quarterOffsetHigh + quarterRoundingLimit;
    const auto offset = onLine ? (quarterOffsetLow + quarterOffsetHigh) / 2.0 : ownOffset;

    return (quarter - offset) * 60.0 / quarters.bpm - startSeconds;
}

void CapturePass::hostStopped() noexcept
{
    haveExpectedStart = false;
    resuming = havePassEnd;

    // The renderer keeps a held block at a stop.
    heldUnplacedSamples = 0;
    heldLoopBlock.reset();
}

std::optional<CapturePass::Jump> CapturePass::getJump() const noexcept
{
    if (! ended.load())
        return {};

    return jump;
}

CapturePass::Take CapturePass::jumpFrom (double startSeconds, bool placed, int numSamples, double sampleRate,
                                         const std::optional<HostQuarters>& quarters) noexcept
{
    // A block read as 0 s lies at or before the song's start whatever its real time:
    // after one that ended later, the host went back (a loop over the song's start).
    // A block held back then ended in a wrap to this place.
    const auto wentBack = ! placed || startSeconds < expectedStart;

    if (! heldLoopBlock.has_value())
        return end (expectedStart, startSeconds, sampleRate, numSamples, wentBack ? 0 : allHeldSamples);

    // The held block carried the loop range: how far this block lies after the loop's start
    // is how much of the held block came after the wrap, whatever the tempo did inside it.
    const auto held = *heldLoopBlock;
    auto keptEnd = held.lastEndSample;

    if (wentBack && placed && quarters.has_value())
    {
        const auto afterWrap = std::round (-secondsToQuarter (held.loopStart, startSeconds, *quarters) * sampleRate);

        if (afterWrap >= 0.0 && afterWrap <= (double) held.endSample)
            keptEnd = std::max (held.firstSample, held.endSample - (int) afterWrap);
    }

    return end (held.startSeconds + keptEnd / sampleRate, startSeconds, sampleRate, numSamples, keptEnd - held.firstSample);
}

CapturePass::Take CapturePass::end (double fromSeconds, double toSeconds, double sampleRate, int numSamples,
                                    int keepsHeldSamples) noexcept
{
    jump = { fromSeconds, toSeconds, passSampleRate, sampleRate };
    ended.store (true);
    heldLoopBlock.reset();
    return { numSamples, numSamples, false, false, keepsHeldSamples, toSeconds, numSamples };
}
