#pragma once

#include <cstdint>
#include <optional>
#include <vector>

/** A stretch of the analysed audio, in its seconds. */
struct AudioSpan
{
    double start = 0.0, end = 0.0;
};

/** Where decoded frames go in the audio the tool analyses, by their timestamps: time 0 is
    the first timestamp given (else the first frame's), and the audio is as long as its
    frames and the gaps between them.

    - A frame that starts less than its own length from where the previous one ended, or
      that has no timestamp, follows on: a frame missing in between is a gap.
    - A larger step forward is a gap, analysed as silence, unless it is more than a
      minute: such a timestamp is damaged, and its frame follows on.
    - A step back of more than a frame's length starts a new segment after the audio so
      far: each link of a chained stream restarts its time, and so does a second file
      joined to the first.
*/
class FramePlacer
{
public:
    /** What comes before a frame: samples of silence at the output rate, or a new
        segment. */
    struct Placement
    {
        std::int64_t silence = 0;
        bool discontinuous = false; // a gap or a new segment: the frame does not continue the one before
    };

    /** firstTimestamp: where time 0 is in the stream's seconds, when not at the first frame. */
    FramePlacer (double outputRate, std::optional<double> firstTimestamp);

    /** Places a frame that starts at `start` seconds of its stream (none: unknown) and
        lasts `duration` seconds, when `placedSamples` output samples came before it. */
    Placement place (std::optional<double> start, double duration, std::int64_t placedSamples);

    const std::vector<AudioSpan>& getGaps() const noexcept { return gaps; }
    const std::vector<double>& getDamagedTimestamps() const noexcept { return damagedTimestamps; }
    const std::vector<double>& getNewSegments() const noexcept { return newSegments; }

    /** The longest step forward that is a gap; beyond it a timestamp is damaged. */
    static constexpr double maxGapSeconds = 60.0;

private:
    double rate;
    std::optional<double> expectedStart; // where the previous frame ended, in its stream's seconds
    std::vector<AudioSpan> gaps;
    std::vector<double> damagedTimestamps, newSegments; // output seconds
};
