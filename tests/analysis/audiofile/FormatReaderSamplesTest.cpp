/*
 * Tests findUnreadableFrameSize and readFormatReaderSamples against real framework readers built
 * over small in-memory WAV, AIFF, RF64 and Ogg Vorbis files. findUnreadableFrameSize returns an
 * empty string for a readable file, or else a message naming the problem. The tests cover frames
 * too large for one read step, sample sizes the readers cannot decode, and WAV files with several
 * fmt chunks. Where a file is accepted, a real read must succeed, so the limit is shown to be no
 * tighter than the readers'.
 */
#include "analysis/audiofile/FormatReaderSamples.h"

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
    // channels × bits / 8 bytes per frame, four frames of zero bytes.
    const auto samples = silence (framesInFile, channels * bits / 8);
    auto bytes = aiff ? form ("FORM", "AIFF", { { "COMM", aiffCommon (channels, framesInFile, bits, 8000) }, { "SSND", aiffSound (samples) } })
                      : form ("RIFF", "WAVE", { { "fmt ", wavFormat (channels, 8000, bits) }, { "data", samples } });
    // Once opening succeeds the stream belongs to the reader. The true passed below means it is
    // deleted if opening fails.
    auto* stream = new juce::MemoryInputStream (std::move (bytes));

    if (aiff)
        return std::unique_ptr<juce::AudioFormatReader> (juce::AiffAudioFormat().createReaderFor (stream, true));

    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream, true));
}

/** The framework's WAV reader over a file whose fmt chunk gives these fields. */
std::unique_ptr<juce::AudioFormatReader> wavReaderOf (int tag, int channels, int bytesPerSecond, int bits)
{
    using namespace chunkfiles;
    // The byte rate is given on its own, so it can disagree with channels and bits.
    auto bytes = form ("RIFF", "WAVE", { { "fmt ", wavFormatWithByteRate (tag, channels, 8000, bytesPerSecond, bits) }, { "data", silence (framesInFile, 4) } });
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (std::move (bytes)), true));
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

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.aiff ? "AIFF " : "WAV ") + juce::String (c.channels) + " x " + juce::String (c.bits));
        const auto reader = readerOf (c.aiff, c.channels, c.bits);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (findUnreadableFrameSize (*reader), c.problem);

        // What is not refused reads: the limit is the readers', not a tighter one.
        if (juce::String (c.problem).isEmpty())
        {
            // Prefilled with 1.0, so the zeros checked below can only have come from reading the
            // silent file.
            std::vector<std::vector<float>> channels ((size_t) c.channels, std::vector<float> (framesInFile, 1.0f));
            std::vector<float*> pointers;

            for (auto& channel : channels)
                pointers.push_back (channel.data());

            EXPECT_TRUE (readFormatReaderSamples (*reader, 0, framesInFile, pointers.data()));
            // The last channel is checked because it is the furthest into each frame.
            EXPECT_EQ (channels.back(), std::vector<float> (framesInFile, 0.0f));
        }
    }
}

TEST (FormatReaderSamples, SampleSizesTheReadersDoNotDecodeAreFoundBeforeAnyRead)
{
    struct Case
    {
        int tag, channels, bytesPerSecond, bits;
        const char* problem;
    };

    // The WAV format tags for integer PCM and IEEE float.
    constexpr int pcm = 1, ieeeFloat = 3;

    // Over 64 bits the reader takes its frame from the byte rate (here 5,761 bytes, more
    // than it copies in one step) and the sample size from that frame: 30 bits.
    const Case cases[] = {
        { pcm, 1500, 5761 * 8000, 65, "30-bit samples cannot be read (8, 16, 24 and 32-bit can)" },
        { pcm, 32767, 4095 * 8000, 1, "1-bit samples cannot be read (8, 16, 24 and 32-bit can)" },
        { pcm, 1, 2 * 8000, 12, "12-bit samples cannot be read (8, 16, 24 and 32-bit can)" },
        { ieeeFloat, 1, 2 * 8000, 16, "16-bit float samples cannot be read (32-bit float can)" },
        { ieeeFloat, 1, 3 * 8000, 24, "24-bit float samples cannot be read (32-bit float can)" },
        { ieeeFloat, 2, 8 * 8000, 32, "" },
        { pcm, 2, 6 * 8000, 24, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " x " + juce::String (c.bits) + (c.tag == ieeeFloat ? " float" : ""));
        const auto reader = wavReaderOf (c.tag, c.channels, c.bytesPerSecond, c.bits);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (findUnreadableFrameSize (*reader), c.problem);
    }
}

TEST (FormatReaderSamples, AWavFileIsJudgedByTheFmtChunkItsReaderKeeps)
{
    using namespace chunkfiles;

    // 5,760 channels of 65 bits and a byte rate of 5,761 bytes a frame: the reader calls
    // them 8-bit, a frame it reads whole, yet steps 5,761 bytes, more than it copies at once.
    const auto deep = wavFormatWithByteRate (1, 5760, 8000, 5761 * 8000, 65);
    const auto plain = wavFormat (2, 8000, 16);
    const auto frames = silence (framesInFile, 5761);
    // The refusal names the fmt chunk's 65 bits, not the 8 bits the reader reports, so this
    // overload takes its sample size from the file's fmt chunk.
    const auto refused = "65-bit samples cannot be read (8, 16, 24 and 32-bit can)";
    // An RF64 form whose ds64 chunk comes first, with the form size set to 0xffffffff.
    const auto rf64 = [] (std::vector<Chunk> chunks)
    {
        chunks.insert (chunks.begin(), Chunk { "ds64", dataSize64 (1 << 20, framesInFile * 5761, framesInFile) });
        return form ("RF64", "WAVE", chunks, 0xffffffffu);
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        const char* problem;
    };

    const Case cases[] = {
        { "deep", form ("RIFF", "WAVE", { { "fmt ", deep }, { "data", frames } }), refused },
        { "deep after a plain one", form ("RIFF", "WAVE", { { "fmt ", plain }, { "fmt ", deep }, { "data", frames } }), refused },
        { "plain after a deep one", form ("RIFF", "WAVE", { { "fmt ", deep }, { "fmt ", plain }, { "data", frames } }), "" },
        { "RF64, after a data chunk sized by ds64", rf64 ({ { "data", frames, 0xffffffffu }, { "fmt ", deep } }), refused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A second stream over the same bytes, separate from the reader's, which
        // findUnreadableFrameSize reads to find the fmt chunk. With false it does not copy c.file,
        // which outlives it.
        juce::MemoryInputStream file (c.file, false);
        const std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (c.file, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (findUnreadableFrameSize (*reader, file), c.problem);
    }
}

TEST (FormatReaderSamples, CompressedReadersAreJudgedByTheirFrameSizeOnly)
{
    // The Ogg Vorbis reader calls its samples 16-bit floats: its decoder's, not a WAV's.
    juce::MemoryBlock bytes;
    {
        // Written into bytes. The writer lives in its own scope so it is destroyed, and the stream
        // finished, before the reader opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::OggVorbisAudioFormat().createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (2, 4410);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // With true this stream keeps its own copy of bytes.
    const std::unique_ptr<juce::AudioFormatReader> reader (juce::OggVorbisAudioFormat().createReaderFor (new juce::MemoryInputStream (bytes, true), true));
    ASSERT_NE (reader, nullptr);
    // Guards the premise: float data that is not 32-bit would be refused if WAV sample rules were
    // applied.
    ASSERT_TRUE (reader->usesFloatingPointData && reader->bitsPerSample != 32);
    // Stereo 16-bit frames are small, and the Ogg reader's sample format is not judged, so nothing
    // is refused.
    EXPECT_EQ (findUnreadableFrameSize (*reader), "");
}
