/*
 * Shifts a mono buffer's pitch by whole cents with Rubber Band's offline stretcher at time ratio
 * 1. The stretcher first studies every block, with the last one flagged, and then processes the
 * same blocks. After each processed block its output is drained into a zero-filled copy of the
 * buffer's length, and that copy replaces the buffer only when both passes finish. shouldStop is
 * checked before every block of either pass.
 */
#include "analysis/algorithm/PitchShift.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace
{
// The block size is used both for study and for process, and setMaxProcessSize below is set to
// match it.
constexpr size_t stretcherBlock = 10240;

// Offline, channels together, high-quality pitch, finer engine (0x32000000).
constexpr auto shiftOptions = RubberBand::RubberBandStretcher::OptionProcessOffline
                            | RubberBand::RubberBandStretcher::OptionChannelsTogether
                            | RubberBand::RubberBandStretcher::OptionPitchHighQuality
                            | RubberBand::RubberBandStretcher::OptionEngineFiner;
// Fails the build if the combined flags stop equalling 0x32000000.
static_assert (shiftOptions == 0x32000000);
} // namespace

bool pitchShiftCents (std::vector<float>& buffer, int sampleRate, int cents,
                      const std::function<bool()>& shouldStop)
{
    const auto length = buffer.size();

    // There is nothing to shift: an empty buffer or a rate below 1 counts as done and leaves the
    // buffer as it is.
    if (length == 0 || sampleRate < 1)
        return true;

    // An empty shouldStop never stops.
    const auto stopped = [&] { return shouldStop && shouldStop(); };

    // 0.00083333335 is 1 / 1200, so the scale is 2^(cents / 1200): +100 cents gives 1.0595 and
    // -1200 gives 0.5.
    const auto pitchScale = std::exp2 ((float) cents * 0.00083333335f);

    RubberBand::RubberBandStretcher stretcher ((size_t) sampleRate, 1, shiftOptions, 1.0, (double) pitchScale);
    stretcher.setMaxProcessSize (stretcherBlock);

    for (size_t offset = 0; offset < length; offset += stretcherBlock)
    {
        if (stopped())
            return false;

        const float* block = buffer.data() + offset;
        // The final flag goes to the block that reaches the end: 25,000 samples give blocks at 0,
        // 10,240 and 20,480, and only the third, of 4,520 samples, is final.
        stretcher.study (&block, std::min (length - offset, stretcherBlock), offset + stretcherBlock >= length);
    }

    std::vector<float> shifted (length, 0.0f);
    std::vector<float> discard;
    size_t written = 0;

    const auto drain = [&]
    {
        for (int available = stretcher.available(); available > 0; available = stretcher.available())
        {
            const auto wanted = (size_t) available;
            const auto room = length - written;

            // Output that fits in the remaining room is written in place, and written advances by
            // what retrieve actually returned, not by what was asked.
            if (room >= wanted)
            {
                float* out = shifted.data() + written;
                written += stretcher.retrieve (&out, wanted);
            }
            else
            {
                // Anything past the buffer's length is fetched and dropped.
                discard.resize (wanted);
                float* out = discard.data();
                const auto got = stretcher.retrieve (&out, wanted);
                const auto kept = std::min (got, room);
                std::copy_n (discard.data(), kept, shifted.data() + written);
                written += kept;
            }
        }
    };

    for (size_t offset = 0; offset < length; offset += stretcherBlock)
    {
        if (stopped())
            return false;

        const float* block = buffer.data() + offset;
        // Draining after each block keeps shifted filled in order, and samples that are never
        // delivered stay 0.
        stretcher.process (&block, std::min (length - offset, stretcherBlock), offset + stretcherBlock >= length);
        drain();
    }

    // This is reached only without a stop, so a stopped shift never touches the caller's buffer.
    buffer.swap (shifted);
    return true;
}
