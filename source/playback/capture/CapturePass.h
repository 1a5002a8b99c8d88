#pragma once

#include "playback/capture/HostTime.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

/** Keeps a capture to one continuous pass of the host's song at one sample rate. Each
    playing block's host time is compared with where the block before it ended: once the
    host plays elsewhere (a loop, a locate, a resume at another place) or at another rate,
    the pass has ended and the capture takes nothing more. After the host stopped, blocks
    that begin shortly before the place where the capture paused are a host's pre-roll: the
    pass goes on from that place.

    Nothing is placed at a time the host never gave: blocks without a usable time before
    the first one with a time lie just before it, or are left out where they would lie
    before the song's start.

    A host that wraps to its loop's start inside a block leaves audio from elsewhere at the
    block's end. Each block is held back until the next one shows the song went on. Where
    the block says where the loop ends, the next one's place after the loop's start shows
    where the host wrapped, whatever the tempo did inside the block; where nothing follows,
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

    /** Keeps all of a held block. */
    static constexpr int allHeldSamples = std::numeric_limits<int>::max();

    /** What the capture takes of a playing block. */
    struct Take
    {
        int firstSample = 0;         // the samples before it lie outside the pass
        int endSample = 0;           // and so do those from here on
        bool takesRecord = true;     // the block's transport record belongs to the pass
        bool holdsBack = false;      // kept only once the next block shows the song went on
        int keepsHeldSamples = allHeldSamples; // of the block held back before this one; the rest lies outside the pass
        double startSeconds = 0.0;   // where the block begins in the pass; not finite while the pass has no place
        int lastEndSample = 0;       // where a held block ends when nothing follows it (a stop)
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
        JUCE 7.0.5's VST3 client clamped to 0; after a block read as 0 s, one whose quarters
        go on from where it ended is a host whose seconds stay at 0, and follows on. Audio
        thread; real-time safe.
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
    Take end (double fromSeconds, double toSeconds, double sampleRate, int numSamples, int keepsHeldSamples) noexcept;
    Take jumpFrom (double startSeconds, bool placed, int numSamples, double sampleRate,
                   const std::optional<HostQuarters>& quarters) noexcept;
    Take takeWithoutPlace (int numSamples) noexcept;
    double followOnSeconds() const noexcept;
    bool quartersGoOnFromZero (const HostQuarters& quarters) const noexcept;
    bool placeUnplacedBefore (double startSeconds, int firstSample, double sampleRate) noexcept;
    void learnQuarterOffset (double startSeconds, const HostQuarters& quarters) noexcept;
    double secondsToQuarter (double quarter, double startSeconds, const HostQuarters& quarters) const noexcept;

    // Audio thread's own between reset and the capture's stop.
    double passSampleRate = 0.0;
    double expectedStart = 0.0;
    bool haveExpectedStart = false;
    double passEnd = 0.0;
    bool havePassEnd = false;
    bool resuming = false;
    bool havePlace = false;
    std::int64_t unplacedSamples = 0; // taken before the pass had a place
    int heldUnplacedSamples = 0;
    double quarterOffsetLow = 0.0, quarterOffsetHigh = 0.0, quarterOffsetBpm = 0.0;
    bool haveQuarterOffset = false;
    double zeroBlockQuartersEnd = 0.0, zeroBlockQuartersLength = 0.0; // of the last block read as 0 s with quarters
    bool haveZeroBlockQuarters = false;

    // The block held back last, while it carries the loop range.
    struct HeldLoopBlock
    {
        double startSeconds = 0.0;
        int firstSample = 0, endSample = 0, lastEndSample = 0;
        double loopStart = 0.0; // quarters
    };

    std::optional<HeldLoopBlock> heldLoopBlock;

    // Written before ended is set, read after it.
    Jump jump;
    std::atomic<bool> ended { false };
    std::atomic<int> leftOutSamples { 0 };
};
