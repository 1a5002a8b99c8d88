/*
 * Checks findUnreadableFrameSize and readFormatReaderSamples against JUCE's WAV and AIFF readers,
 * using four-frame files of silence built in memory with the chunkfiles helpers. Each case picks a
 * channel count and bit depth either at the largest frame those readers take in one step or one
 * channel past it. The too-large frame must be reported as text before any read happens. Every
 * frame at the limit must actually read, so the check refuses nothing the readers could handle.
 */
#include "analysis/algorithm/FormatReaderSamples.h"

#include "support/analysis/ChunkFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int framesInFile = 4;

/** The framework's WAV or AIFF reader over a file of four frames of silence. */
std::unique_ptr<juce::AudioFormatReader> readerOf (bool aiff, int channels, int bits)
{
    using namespace chunkfiles;
    // Each frame is channels × bits / 8 bytes, for example 1440 × 32 / 8 = 5760, and silence is
    // given four frames of that size.
    const auto samples = silence (framesInFile, channels * bits / 8);
    // Both containers declare 8000 Hz. AIFF puts COMM and SSND chunks inside FORM, and WAV puts
    // fmt and data chunks inside RIFF.
    auto bytes = aiff ? form ("FORM", "AIFF", { { "COMM", aiffCommon (channels, framesInFile, bits, 8000) }, { "SSND", aiffSound (samples) } })
                      : form ("RIFF", "WAVE", { { "fmt ", wavFormat (channels, 8000, bits) }, { "data", samples } });
    // The stream is created on the heap because createReaderFor is called with true: a reader that
    // opens takes ownership of the stream, and a failed open deletes it.
    auto* stream = new juce::MemoryInputStream (std::move (bytes));

    if (aiff)
        return std::unique_ptr<juce::AudioFormatReader> (juce::AiffAudioFormat().createReaderFor (stream, true));

    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream, true));
}
} // namespace

TEST (FormatReaderSamples, FramesLargerThanTheReadersTakeInOneStepAreFoundBeforeAnyRead)
{
    struct Case
    {
        bool aiff;
        int channels, bits;
        const char* problem;
    };

    // The largest frames those readers read, and one channel more.
    const Case cases[] = {
        { false, 1440, 32, "" },
        { false, 1441, 32, "1441 channels of 32-bit audio; at most 1440 channels of 32-bit audio can be read" },
        { false, 1920, 24, "" },
        { false, 1921, 24, "1921 channels of 24-bit audio; at most 1920 channels of 24-bit audio can be read" },
        { false, 2880, 16, "" },
        { true, 2880, 16, "" },
        { true, 2881, 16, "2881 channels of 16-bit audio; at most 2880 channels of 16-bit audio can be read" },
        { true, 5761, 8, "5761 channels of 8-bit audio; at most 5760 channels of 8-bit audio can be read" },
    };

    // Every accepted case has a 5760-byte frame (1440 × 4, 1920 × 3, 2880 × 2), and each refused
    // case goes one channel past that, for example 1441 × 4 = 5764. An empty problem string means
    // the frame is accepted.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.aiff ? "AIFF " : "WAV ") + juce::String (c.channels) + " x " + juce::String (c.bits));
        const auto reader = readerOf (c.aiff, c.channels, c.bits);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (findUnreadableFrameSize (*reader), c.problem);

        // What is not refused reads: the limit is the readers', not a tighter one.
        if (juce::String (c.problem).isEmpty())
        {
            // Every channel starts at 1.0, so finding zeros afterwards shows that the read really
            // wrote the file's silence.
            std::vector<std::vector<float>> channels ((size_t) c.channels, std::vector<float> (framesInFile, 1.0f));
            std::vector<float*> pointers;

            for (auto& channel : channels)
                pointers.push_back (channel.data());

            EXPECT_TRUE (readFormatReaderSamples (*reader, 0, framesInFile, pointers.data()));
            // Only the last channel is compared; it is the one whose bytes lie furthest into each
            // frame.
            EXPECT_EQ (channels.back(), std::vector<float> (framesInFile, 0.0f));
        }
    }
}
