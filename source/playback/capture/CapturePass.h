#pragma once

#include "playback/capture/HostTime.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>

/** Keeps a capture to one continuous pass of the host's song at one sample rate. Each
    playing block's host time is compared with where the block before it ended: once the
    host plays elsewhere (a loop, a locate, a resume at another place) or at another rate,
    the pass has ended and the capture takes nothing more. After the host stopped, blocks
    that begin shortly before the place where the capture paused are a host's pre-roll: the
    pass goes on from that place.

    A host that gives no seconds of its own (none, a number that is not finite, or 0 s for
    every block) is followed by its quarters: a block whose quarters go on from where the
    last one ended follows on, one whose quarters go elsewhere ends the pass. Where a host
    gives nothing to place a block by (no seconds, and quarters that never moved), the
    blocks are kept as they come. Nothing is placed at a time the host never gave: blocks
    without a time before the first one with a time lie just before it, or are left out
    where they would lie before the song's start.

    A host that wraps to its loop's start inside a block leaves audio from elsewhere at the
    block's end, and a loop shorter than a block wraps more than once. Each block is held
    back until the next one shows the song went on. Where the block says where the loop
    ends, the next one's place after the loop's start shows where the host first wrapped,
    whatever the tempo did inside the block, and the blocks after it refine that place
    while they keep the host's quarters on one line over its seconds; where nothing follows,
    the take stops at the loop's end as the block's tempo places it. A block that does not
    say where the loop ends is dropped when the next one shows a jump back.

    The audio thread feeds the blocks; any thread may ask where the pass ended.
*/
class CapturePass
{
public:
    /** A host time further than this from where the last block ended is a jump. */
    static constexpr double jumpToleranceSeconds = 0.002;

    /** How far before the place where the capture paused a resume in place may begin. */
    static constexpr double resumePreRollSeconds = 0.1;

    /** How far a host's quarters may stray from one line over its seconds at a steady
        tempo (Ardour 7 rounds them to 1/1920 quarter) before the tempo counts as moved.
    */
    static constexpr double quarterRoundingLimit = 1.0 / 480.0;

    /** What the capture does with a playing block, and with the block it held back before
        it. Ranges count a block's own samples.
    */
    struct Take
    {
        juce::Range<int> held;       // held back: kept once the next block shows the song went on
        juce::Range<int> keptIfLast; // of those, what is kept where nothing follows (a stop)
        bool takesRecord = true;     // the block's transport record belongs to the pass
        std::optional<juce::Range<int>> keepsHeld;  // of the block held before: kept now, the rest lies outside the pass
        std::optional<juce::Range<int>> heldIfLast; // without keepsHeld: it stays held, and this is kept where nothing follows
        double startSeconds = 0.0;   // where the block begins in the pass; not finite while the pass has no place
    };

    /** Where the host left the pass: from the end of the pass to the next block's host
        time, and the pass's sample rate and that block's, which differ when the host
        changed its rate.
    */
    struct Jump
    {
        double fromSeconds = 0.0;
        double toSeconds = 0.0;
        double fromSampleRate = 0.0;
        double toSampleRate = 0.0;

        bool changedSampleRate() const noexcept { return fromSampleRate != toSampleRate; }
    };

    /** Starts a new pass at this rate. Message thread, while no capture runs. */
    void reset (double sampleRate) noexcept;

    /** A playing block of numSamples beginning at this host time: what of it lies in the
        pass (nothing once the pass has ended). A time that is not a finite number places
        the block where the last one ended, or, before any block had a time, just before
        the first that has one. A time of exactly 0 without quarters may be a pre-roll that
        JUCE 7.0.5's VST3 client clamped to 0; a time below 0 with quarters below 0 is such
        a pre-roll read from the quarters, which the host rounds: the next block with a time
        places it. Audio thread; real-time safe.
    */
    Take take (double startSeconds, int numSamples, double sampleRate,
               const std::optional<HostQuarters>& quarters = std::nullopt) noexcept;

    /** A block during which the host did not play. Audio thread; real-time safe. */
    void hostStopped() noexcept;

    /** Where the host left the pass; nothing while it goes on. Any thread. */
    std::optional<Jump> getJump() const noexcept;

    /** Samples at the pass's start that were left out because the host gave them no time
        and they would lie before the song's start. Read once the capture has stopped.
    */
    int getLeftOutSamples() const noexcept { return leftOutSamples.load(); }

private:
    /** The host's quarters over its seconds at one tempo: at a steady tempo they lie on one
        line, whose offset every block narrows down within the host's rounding.
    */
    struct QuarterLine
    {
        double low = 0.0, high = 0.0, bpm = 0.0;
        bool valid = false;

        /** Narrows the line by the block; false, leaving it as it was, when the block lies
            off it. */
        bool narrow (double startSeconds, const HostQuarters& quarters) noexcept;

        /** Narrows the line by the block, or starts a new one where the block lies off it. */
        void learn (double startSeconds, const HostQuarters& quarters) noexcept;

        bool holds (double startSeconds, const HostQuarters& quarters) const noexcept;

        /** The host time of a quarter near the block, by the line where the block lies on
            it, else by the block's own quarters. */
        double secondsAt (double quarter, double startSeconds, const HostQuarters& quarters) const noexcept;
    };

    struct HostLoop
    {
        double start = 0.0, end = 0.0; // quarters
    };

    /** The block the capture holds back. */
    struct HeldBlock
    {
        double startSeconds = 0.0; // in the pass's time
        int numSamples = 0;
        juce::Range<int> stored;
        int keptFrom = 0;          // its first sample in the pass
        int lastEnd = 0;           // the end of what is kept where nothing follows
        bool preRollByQuarters = false;
        std::optional<HostQuarters> quarters;
        std::optional<HostLoop> loop;

        juce::Range<int> keptIfLast() const noexcept { return { keptFrom, lastEnd }; }
        juce::Range<int> keptTo (int end) const noexcept { return { keptFrom, juce::jmax (keptFrom, end) }; }
    };

    /** After the pass ended where the host wrapped to its loop's start inside the held
        block: the block after the wrap and the line its quarters lie on, which the blocks
        after it narrow while they stay on it.
    */
    struct WrapCut
    {
        HeldBlock held;
        double wrapStart = 0.0;
        HostQuarters wrapQuarters;
        double earlierLoopsSeconds = 0.0; // the loops played in the held block before its last wrap
        bool byOwnSeconds = false;        // the block after the wrap gave seconds of its own
        QuarterLine line;
        bool narrowing = true;
        int keptEnd = 0;
    };

    enum class QuarterStep
    {
        unknown, // the host's seconds place the block, or nothing does
        goesOn,
        leaves
    };

    QuarterStep stepInQuarters (bool hasTime, double startSeconds, const std::optional<HostQuarters>& quarters) const noexcept;
    void noteQuarters (bool ownSeconds, int numSamples, double sampleRate, const std::optional<HostQuarters>& quarters) noexcept;
    Take hold (double startSeconds, int numSamples, double sampleRate, int firstSample,
               const std::optional<HostQuarters>& quarters, bool preRollByQuarters) noexcept;
    Take takeWithoutPlace (int numSamples, double sampleRate, const std::optional<HostQuarters>& quarters) noexcept;
    Take jumpFrom (double startSeconds, bool ownSeconds, bool wentBack, double toSeconds, double sampleRate,
                   const std::optional<HostQuarters>& quarters) noexcept;
    Take end (double fromSeconds, double toSeconds, double sampleRate, std::optional<juce::Range<int>> keepsHeld) noexcept;
    Take refineCut (double startSeconds, const std::optional<HostQuarters>& quarters) noexcept;
    std::optional<int> wrapCutEnd (const WrapCut& cut) const noexcept;
    juce::Range<int> keptOnGoingOn (double startSeconds, bool ownSeconds) const noexcept;
    double followOnSeconds() const noexcept;
    bool placeUnplacedBefore (double startSeconds, int firstSample, double sampleRate) noexcept;

    // Audio thread's own between reset and the capture's stop.
    double passSampleRate = 0.0;
    double expectedStart = 0.0;
    bool haveExpectedStart = false;
    double passEnd = 0.0;
    bool havePassEnd = false;
    bool resuming = false;
    bool havePlace = false;
    std::int64_t unplacedSamples = 0; // taken before the pass had a place
    QuarterLine line;

    // The quarters of the last block taken, for a host without seconds of its own.
    double lastQuartersStart = 0.0, lastQuartersEnd = 0.0;
    bool haveLastQuarters = false;
    bool lastBlockHadOwnSeconds = false;
    bool quartersMoved = false;      // some block began at other quarters than the one before
    bool quartersShownStill = false; // some block began at the quarters of the one before it

    std::optional<HeldBlock> held;
    std::optional<WrapCut> wrapCut;

    // Written before ended is set, read after it.
    Jump jump;
    std::atomic<bool> ended { false };
    std::atomic<int> leftOutSamples { 0 };
};
