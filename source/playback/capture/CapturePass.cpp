#include "playback/capture/CapturePass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The samples of a block beginning at start that lie before the given time. */
int samplesUntil (double time, double start, int numSamples, double sampleRate) noexcept
{
    return time > start ? (int) std::min ((double) numSamples, std::round ((time - start) * sampleRate)) : 0;
}

double quarterOffset (double startSeconds, const HostQuarters& quarters) noexcept
{
    return quarters.position - startSeconds * quarters.bpm / 60.0;
}

double quartersIn (int numSamples, double sampleRate, const HostQuarters& quarters) noexcept
{
    return numSamples / sampleRate * quarters.bpm / 60.0;
}

/** Where a host without seconds of its own is, as its quarters put it at its tempo. */
double secondsByQuarters (const HostQuarters& quarters) noexcept
{
    return quarters.position * 60.0 / quarters.bpm;
}
} // namespace

//==============================================================================
bool CapturePass::QuarterLine::narrow (double startSeconds, const HostQuarters& quarters) noexcept
{
    const auto offset = quarterOffset (startSeconds, quarters);

    if (! valid || quarters.bpm != bpm || std::max (high, offset) - std::min (low, offset) > quarterRoundingLimit)
        return false;

    low = std::min (low, offset);
    high = std::max (high, offset);
    return true;
}

void CapturePass::QuarterLine::learn (double startSeconds, const HostQuarters& quarters) noexcept
{
    if (narrow (startSeconds, quarters))
        return;

    low = high = quarterOffset (startSeconds, quarters);
    bpm = quarters.bpm;
    valid = true;
}

bool CapturePass::QuarterLine::holds (double startSeconds, const HostQuarters& quarters) const noexcept
{
    const auto offset = quarterOffset (startSeconds, quarters);
    return valid && quarters.bpm == bpm && offset >= low - quarterRoundingLimit && offset <= high + quarterRoundingLimit;
}

double CapturePass::QuarterLine::secondsAt (double quarter, double startSeconds, const HostQuarters& quarters) const noexcept
{
    // The host's quarters may be rounded where its seconds are exact (Ardour 7 rounds them
    // to 1/1920 quarter: up to 6 samples at 120 bpm and 48 kHz).
    const auto offset = holds (startSeconds, quarters) ? (low + high) / 2.0 : quarterOffset (startSeconds, quarters);
    return (quarter - offset) * 60.0 / quarters.bpm;
}

//==============================================================================
void CapturePass::reset (double sampleRate) noexcept
{
    passSampleRate = sampleRate;
    haveExpectedStart = false;
    havePassEnd = false;
    resuming = false;
    havePlace = false;
    unplacedSamples = 0;
    line = {};
    haveLastQuarters = false;
    lastBlockHadOwnSeconds = false;
    quartersMoved = false;
    quartersShownStill = false;
    held.reset();
    wrapCut.reset();
    leftOutSamples.store (0);
    ended.store (false);
}

CapturePass::Take CapturePass::take (double startSeconds, int numSamples, double sampleRate,
                                     const std::optional<HostQuarters>& quarters) noexcept
{
    if (ended.load (std::memory_order_relaxed))
        return refineCut (startSeconds, quarters);

    // A block without samples (a host passing parameter changes) has no place to keep.
    if (numSamples <= 0)
        return { {}, {}, true, std::nullopt, std::nullopt, startSeconds };

    // The file holds the pass's rate: a block at another would play at the wrong speed.
    if (sampleRate != passSampleRate)
        return end (passEnd, startSeconds, sampleRate,
                    held.has_value() ? std::optional (held->keptIfLast()) : std::nullopt);

    const auto hasTime = std::isfinite (startSeconds);
    const auto step = stepInQuarters (hasTime, startSeconds, quarters);

    // A host without seconds of its own whose quarters went elsewhere left the pass; after
    // a stop, a block that reads 0 s is judged by the place where the capture paused.
    if (step == QuarterStep::leaves && ! (resuming && hasTime))
        return jumpFrom (startSeconds, true, quarters->position < lastQuartersEnd, secondsByQuarters (*quarters),
                         sampleRate, quarters);

    // A block without a usable time (JUCE 7.0.5's VST3 client divides by a sample rate of 0),
    // or whose quarters go on where the last one's ended, follows on there.
    const auto followsOn = step == QuarterStep::goesOn || ! hasTime;
    const auto gaveSeconds = hasTime && startSeconds != 0.0 && ! followsOn;
    noteQuarters (gaveSeconds, numSamples, sampleRate, quarters);

    if (followsOn && ! havePlace)
        return takeWithoutPlace (numSamples, sampleRate, quarters);

    if (followsOn)
        startSeconds = followOnSeconds();

    // Exactly 0 without quarters is what a host without seconds read for every block, and
    // what JUCE 7.0.5's VST3 client clamps a pre-roll to: it places the block at or before
    // the song's start, nowhere exactly, and where the block ends is then unknown too.
    const auto placed = step == QuarterStep::goesOn || startSeconds != 0.0 || (hasTime && quarters.has_value());

    // The same client reads a pre-roll's place from the host's quarters, which the host may
    // round: the next block's own time shows where it lies.
    const auto preRollByQuarters = hasTime && ! followsOn && startSeconds < 0.0 && quarters.has_value()
                                && quarters->position < 0.0;
    const auto ownSeconds = hasTime && ! followsOn && ! preRollByQuarters;

    // The song from host time 0 on: a clip never starts below 0.
    auto firstSample = samplesUntil (0.0, startSeconds, numSamples, sampleRate);
    auto takesRecord = true;

    if (resuming && ! placed)
    {
        // A block read as 0 s lies at or before the song's start: a resume there after a
        // pass that ended later is a locate back (a return to the start after a stop).
        if (passEnd > jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, std::nullopt);

        // Its record would repeat the pass's first one.
        takesRecord = false;
    }
    else if (resuming)
    {
        if (startSeconds < passEnd - resumePreRollSeconds || startSeconds > passEnd + jumpToleranceSeconds)
            return end (passEnd, startSeconds, sampleRate, std::nullopt);

        // The host's pre-roll before the place where it stopped was captured already.
        if (startSeconds < passEnd)
        {
            firstSample = std::max (firstSample, samplesUntil (passEnd, startSeconds, numSamples, sampleRate));
            takesRecord = false;
        }
    }
    else if (haveExpectedStart
             && (placed ? std::abs (startSeconds - expectedStart) > jumpToleranceSeconds
                        : expectedStart > jumpToleranceSeconds))
    {
        // A block read as 0 s lies at or before the song's start whatever its real time:
        // after one that ended later, the host went back (a loop over the song's start).
        return jumpFrom (startSeconds, false, ! placed || startSeconds < expectedStart, startSeconds, sampleRate, quarters);
    }

    std::optional<juce::Range<int>> keepsHeld;

    if (! havePlace)
    {
        const auto fits = placeUnplacedBefore (startSeconds, firstSample, sampleRate);

        if (held.has_value())
            keepsHeld = fits ? held->keptTo (held->numSamples) : juce::Range<int> (held->keptFrom, held->keptFrom);
    }
    else if (held.has_value())
    {
        keepsHeld = keptOnGoingOn (startSeconds, ownSeconds);
    }

    if (quarters.has_value() && placed)
        line.learn (startSeconds, *quarters);

    auto taken = hold (startSeconds, numSamples, sampleRate, firstSample, quarters, preRollByQuarters);
    taken.takesRecord = takesRecord;
    taken.keepsHeld = keepsHeld;

    expectedStart = startSeconds + numSamples / sampleRate;
    haveExpectedStart = placed;

    if (firstSample < numSamples)
    {
        resuming = false;
        passEnd = startSeconds + taken.keptIfLast.getEnd() / sampleRate;
        havePassEnd = placed;
    }

    return taken;
}

CapturePass::QuarterStep CapturePass::stepInQuarters (bool hasTime, double startSeconds,
                                                      const std::optional<HostQuarters>& quarters) const noexcept
{
    // A time of the host's own places the block; so does 0 s after a block that had one.
    if (! quarters.has_value() || ! haveLastQuarters || (hasTime && (startSeconds != 0.0 || lastBlockHadOwnSeconds)))
        return QuarterStep::unknown;

    // Quarters that never moved give nothing to place a block by: the blocks come as they
    // come. After a stop only a host that showed them standing while it played is such.
    if (! quartersMoved && quarters->position == lastQuartersStart && (! resuming || quartersShownStill))
        return QuarterStep::goesOn;

    // Within the host's quarter rounding of where the last block ended, and nearer there
    // than to where it began.
    const auto length = lastQuartersEnd - lastQuartersStart;
    return std::abs (quarters->position - lastQuartersEnd) <= std::min (quarterRoundingLimit, length / 2.0)
               ? QuarterStep::goesOn
               : QuarterStep::leaves;
}

void CapturePass::noteQuarters (bool gaveSeconds, int numSamples, double sampleRate,
                                const std::optional<HostQuarters>& quarters) noexcept
{
    lastBlockHadOwnSeconds = gaveSeconds;

    if (! quarters.has_value())
    {
        haveLastQuarters = false;
        return;
    }

    if (haveLastQuarters && quarters->position != lastQuartersStart)
        quartersMoved = true;
    else if (haveLastQuarters && ! resuming)
        quartersShownStill = true;

    lastQuartersStart = quarters->position;
    lastQuartersEnd = quarters->position + quartersIn (numSamples, sampleRate, *quarters);
    haveLastQuarters = true;
}

CapturePass::Take CapturePass::hold (double startSeconds, int numSamples, double sampleRate, int firstSample,
                                     const std::optional<HostQuarters>& quarters, bool preRollByQuarters) noexcept
{
    HeldBlock block;
    block.startSeconds = startSeconds;
    block.numSamples = numSamples;
    block.keptFrom = firstSample;
    block.lastEnd = numSamples;
    block.quarters = quarters;

    // A pre-roll block that ends near the song's start is held whole: where the song starts
    // in it may lie a little earlier than its rounded quarters say.
    block.preRollByQuarters = preRollByQuarters && startSeconds + numSamples / sampleRate > -jumpToleranceSeconds;
    block.stored = { block.preRollByQuarters ? 0 : firstSample, numSamples };

    if (quarters.has_value() && quarters->loopEnd.has_value())
    {
        // Where nothing follows, the host's loop end as the block's tempo places it is the
        // best there is: what follows it comes from the loop's start.
        if (const auto loopEnd = line.secondsAt (*quarters->loopEnd, startSeconds, *quarters);
            loopEnd > startSeconds && loopEnd < startSeconds + numSamples / sampleRate)
        {
            block.lastEnd = std::max (firstSample, samplesUntil (loopEnd, startSeconds, numSamples, sampleRate));
        }

        block.loop = HostLoop { quarters->loopStart, *quarters->loopEnd };
    }

    Take taken;
    taken.startSeconds = startSeconds;
    taken.keptIfLast = block.keptIfLast();

    if (block.stored.isEmpty())
    {
        held.reset();
        return taken;
    }

    taken.held = block.stored;
    held = block;
    return taken;
}

CapturePass::Take CapturePass::takeWithoutPlace (int numSamples, double sampleRate,
                                                 const std::optional<HostQuarters>& quarters) noexcept
{
    // Held back until the first block with a time shows whether it lies just before that
    // block or before the song's start; a later block without a time keeps it. Until then
    // the pass's time is the capture's own.
    const auto startSeconds = (double) unplacedSamples / sampleRate;
    const auto keepsHeld = held.has_value() ? std::optional (held->keptTo (held->numSamples)) : std::nullopt;
    unplacedSamples += numSamples;

    if (quarters.has_value())
        line.learn (startSeconds, *quarters);

    auto taken = hold (startSeconds, numSamples, sampleRate, 0, quarters, false);
    taken.keepsHeld = keepsHeld;
    taken.startSeconds = std::numeric_limits<double>::quiet_NaN();
    return taken;
}

juce::Range<int> CapturePass::keptOnGoingOn (double startSeconds, bool ownSeconds) const noexcept
{
    // A pre-roll held whole ended where this block's own time begins.
    if (held->preRollByQuarters && ownSeconds)
        return { juce::jlimit (0, held->numSamples, (int) std::round (held->numSamples - startSeconds * passSampleRate)),
                 held->numSamples };

    return held->keptTo (held->numSamples);
}

double CapturePass::followOnSeconds() const noexcept
{
    return haveExpectedStart ? expectedStart : (resuming ? passEnd : 0.0);
}

bool CapturePass::placeUnplacedBefore (double startSeconds, int firstSample, double sampleRate) noexcept
{
    havePlace = true;
    const auto fits = firstSample == 0 && startSeconds * sampleRate >= (double) unplacedSamples - 0.5;
    unplacedSamples = 0;

    // The line was over the capture's own time.
    line = {};

    if (fits || ! held.has_value())
        return true;

    leftOutSamples.store (held->numSamples);
    return false;
}

void CapturePass::hostStopped() noexcept
{
    haveExpectedStart = false;
    resuming = havePassEnd;

    // The renderer keeps a held block at a stop.
    held.reset();
    wrapCut.reset();
}

std::optional<CapturePass::Jump> CapturePass::getJump() const noexcept
{
    if (! ended.load())
        return {};

    return jump;
}

//==============================================================================
CapturePass::Take CapturePass::jumpFrom (double startSeconds, bool byQuarters, bool wentBack, double toSeconds,
                                         double sampleRate, const std::optional<HostQuarters>& quarters) noexcept
{
    // Where the pass left the song at this sample of the held block, in the time the jump
    // was seen in.
    const auto passSecondsAt = [byQuarters, this] (const HeldBlock& block, int sample)
    {
        return byQuarters && block.quarters.has_value() ? secondsByQuarters (*block.quarters) + sample / passSampleRate
                                                        : block.startSeconds + sample / passSampleRate;
    };

    // After a stop nothing is held: the pass ended where it paused.
    if (resuming || ! held.has_value())
    {
        const auto from = resuming ? passEnd
                        : byQuarters ? lastQuartersEnd * 60.0 / quarters->bpm
                                     : expectedStart;
        return end (from, toSeconds, sampleRate, std::nullopt);
    }

    const auto block = *held;

    // A block that does not say where the loop ends may hold audio from its start.
    if (! block.loop.has_value())
        return end (passSecondsAt (block, block.numSamples), toSeconds, sampleRate,
                    block.keptTo (wentBack ? block.keptFrom : block.numSamples));

    // The held block carried the loop range: how far this block lies after the loop's start
    // is how much of the held block came after the host's last wrap, and the loops it played
    // whole before that wrap come before it.
    auto keptEnd = block.lastEnd;

    if (wentBack && quarters.has_value() && block.quarters.has_value())
    {
        const auto loopQuarters = block.loop->end - block.loop->start;
        const auto heldEnd = block.quarters->position + quartersIn (block.numSamples, passSampleRate, *block.quarters);
        const auto wraps = std::max (1.0, std::round ((heldEnd - quarters->position) / loopQuarters));

        WrapCut cut;
        cut.held = block;
        cut.wrapStart = startSeconds;
        cut.wrapQuarters = *quarters;
        cut.byOwnSeconds = ! byQuarters;
        cut.earlierLoopsSeconds = (wraps - 1.0) * loopQuarters * 60.0 / block.quarters->bpm;

        if (cut.byOwnSeconds)
        {
            // The blocks after the wrap lie on the held block's line at a steady tempo.
            cut.line = line.holds (startSeconds, *quarters) ? line : QuarterLine {};
            cut.line.learn (startSeconds, *quarters);
        }

        if (const auto wrapEnd = wrapCutEnd (cut))
        {
            keptEnd = *wrapEnd;

            // The host's seconds are exact where its quarters may be rounded: the blocks
            // that follow place the wrap more exactly while the held block waits.
            if (cut.byOwnSeconds)
            {
                cut.keptEnd = keptEnd;
                auto taken = end (passSecondsAt (block, keptEnd), toSeconds, sampleRate, std::nullopt);
                taken.heldIfLast = block.keptTo (keptEnd);
                wrapCut = cut;
                return taken;
            }
        }
    }

    return end (passSecondsAt (block, keptEnd), toSeconds, sampleRate, block.keptTo (keptEnd));
}

std::optional<int> CapturePass::wrapCutEnd (const WrapCut& cut) const noexcept
{
    const auto& block = cut.held;
    const auto& quarters = cut.wrapQuarters;
    const auto afterLoopStart = cut.byOwnSeconds ? cut.wrapStart - cut.line.secondsAt (block.loop->start, cut.wrapStart, quarters)
                                                 : (quarters.position - block.loop->start) * 60.0 / quarters.bpm;
    const auto afterWrap = (afterLoopStart + cut.earlierLoopsSeconds) * passSampleRate;

    // Further off than the host's rounding, the block lies elsewhere: a locate, not a wrap.
    const auto rounding = quarterRoundingLimit * 60.0 / quarters.bpm * passSampleRate;

    if (afterWrap < -rounding || afterWrap > block.numSamples + rounding)
        return {};

    return juce::jlimit (block.keptFrom, block.numSamples, block.numSamples - (int) std::round (afterWrap));
}

CapturePass::Take CapturePass::refineCut (double startSeconds, const std::optional<HostQuarters>& quarters) noexcept
{
    Take taken { {}, {}, false, std::nullopt, std::nullopt, startSeconds };

    if (! wrapCut.has_value() || ! wrapCut->narrowing || ! quarters.has_value() || ! std::isfinite (startSeconds))
        return taken;

    // Once a block lies off the line (another tempo), the line is as narrow as it gets.
    if (! wrapCut->line.narrow (startSeconds, *quarters))
    {
        wrapCut->narrowing = false;
        return taken;
    }

    if (const auto wrapEnd = wrapCutEnd (*wrapCut))
        wrapCut->keptEnd = *wrapEnd;

    taken.heldIfLast = wrapCut->held.keptTo (wrapCut->keptEnd);
    return taken;
}

CapturePass::Take CapturePass::end (double fromSeconds, double toSeconds, double sampleRate,
                                    std::optional<juce::Range<int>> keepsHeld) noexcept
{
    jump = { fromSeconds, toSeconds, passSampleRate, sampleRate };
    ended.store (true);
    held.reset();
    return { {}, {}, false, keepsHeld, std::nullopt, toSeconds };
}
