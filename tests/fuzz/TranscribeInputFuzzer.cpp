// Feeds arbitrary bytes to the transcription tool's input from memory, through the custom
// I/O context it reads every input by: its header sizes, FFmpeg's demuxers and decoders as
// the tool opens them, and the placing and mixing of every frame. The oracle: the tool keeps
// for the analysis as many samples as it counts, a second reading gives as many, and no more
// than the decoded frames and the gaps the report names hold; reading ends, within the
// memory limit the run sets (tools/fuzz/run-fuzzers.sh).

#include "AudioInput.h"
#include "InputReading.h"
#include "LibFuzzerEntryPoints.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
/** Samples the resampler may give beyond its input's length at a change of rate. */
double resamplingSlack (const PlacedAudioReport& report, int rate)
{
    const auto pieces = 1.0 + (double) (report.gaps.size() + report.newSegments.size());
    return 0.01 * report.framesSeconds * rate + 64.0 * pieces;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    MemoryBytes bytes (data, size);
    std::int64_t kept = 0;
    const auto first = scanAudioInput (bytes, "input", [&kept] (const float*, int count)
    {
        kept += count;
        return juce::String();
    });

    if (first.problem.isEmpty() && kept != first.samples)
        __builtin_trap();

    InputReading reading (bytes, "input");
    auto* audio = reading.getAudio();

    if (audio == nullptr)
    {
        if (first.problem.isEmpty())
            __builtin_trap();

        return 0;
    }

    std::vector<float> block (1 << 16);
    std::int64_t samples = 0;

    for (int got; (got = audio->read (block.data(), (int) block.size())) > 0;)
        samples += got;

    if (first.problem.isEmpty() && samples != first.samples)
        __builtin_trap();

    const auto report = audio->getReport();
    const auto rate = audio->getRate().value_or (0);
    double gapSeconds = 0.0;

    for (const auto& gap : report.gaps)
        gapSeconds += gap.end - gap.start;

    if ((double) samples > (report.framesSeconds + gapSeconds) * rate + resamplingSlack (report, rate))
        __builtin_trap();

    return 0;
}
