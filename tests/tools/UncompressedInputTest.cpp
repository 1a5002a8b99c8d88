// The transcription tool's reading of WAV, RF64 and AIFF headers through FFmpeg's
// libraries: what it makes of each header edge, and the samples it hands to the analysis.

#include <gtest/gtest.h>

#if ZERNO_WITH_TRANSCRIBE_TOOL

#include "support/analysis/ChunkFiles.h"
#include "support/analysis/SyntheticAudioReader.h"
#include "tools/InputVerdict.h"

#include <cmath>
#include <vector>

namespace
{
using namespace chunkfiles;

// Every file here declares this rate, so frames turn into seconds by dividing by 8000: the 6000
// frames used below are 0.75 s.
constexpr int inputRate = 8000;

/** An extensible fmt chunk's tail: its size, valid bits, channel mask and PCM sub-format. */
juce::MemoryBlock extensiblePcm (int validBits, juce::uint32 mask)
{
    juce::MemoryOutputStream out;
    // 22 is the tail's own byte count: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format. JUCE's MemoryOutputStream writes these numbers little-endian, as WAV stores
    // them.
    out.writeShort (22);
    out.writeShort ((short) validBits);
    out.writeInt ((int) mask);
    const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    out.write (pcm, sizeof (pcm));
    return out.getMemoryBlock();
}

/** A COMM chunk's body with an AIFC compression type. */
juce::MemoryBlock aiffCommonOf (int channels, juce::uint32 frames, int bits, const char* compression)
{
    // The COMM fields come from aiffCommon at the files' 8000 Hz, and the compression type is
    // appended after them.
    auto body = aiffCommon (channels, frames, bits, inputRate);
    // Exactly four characters are copied, so the compression string must hold at least four. No
    // compression name follows them.
    body.append (compression, 4);
    return body;
}

/** The melody as integers of `bits` bits, left-justified in whole bytes as WAV and AIFF store them. */
juce::MemoryBlock melodySamples (juce::int64 frames, int bits, bool bigEndian)
{
    const auto melody = SyntheticAudioReader::melody (inputRate);
    // Bytes per sample round up: 12 bits take 2 bytes and 20 bits take 3.
    const auto containerBytes = (bits + 7) / 8;
    juce::MemoryOutputStream out;

    for (juce::int64 i = 0; i < frames; ++i)
    {
        // Scales the melody's value at frame i, channel 0, by the largest positive integer of
        // `bits` bits, which is 2047 for 12 bits, and rounds it to the nearest whole number with
        // std::lround.
        const auto value = (juce::int64) std::lround (melody (i, 0) * (float) ((1 << (bits - 1)) - 1));
        // Shifts the value into the container's top bits and leaves the low bits zero: a 20-bit
        // value of 1000 moves up 4 bits to 16000 in 3 bytes. The cast keeps the low 32 bits, which
        // covers any container of up to 4 bytes.
        const auto stored = (juce::uint32) (value << (containerBytes * 8 - bits));

        for (int b = 0; b < containerBytes; ++b)
        {
            // Big-endian puts the most significant byte first, as AIFF does, and little-endian
            // puts the least first, as WAV does. So 16000 (0x3E80) in 3 bytes goes out as 0x80
            // 0x3E 0x00 in little-endian order.
            const auto shift = bigEndian ? (containerBytes - 1 - b) * 8 : b * 8;
            out.writeByte ((char) ((stored >> shift) & 0xff));
        }
    }

    return out.getMemoryBlock();
}
} // namespace

TEST (UncompressedInput, SampleSizesBetweenWholeBytesAreReadAsTheirContainer)
{
    constexpr juce::int64 frames = 6000;

    struct Case
    {
        const char* name;
        bool aiff;
        int bits, containerBits;
    };

    const Case cases[] = {
        { "12-bit WAV", false, 12, 16 },
        { "20-bit WAV", false, 20, 24 },
        { "12-bit AIFF", true, 12, 16 },
        { "20-bit AIFF", true, 20, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The samples are big-endian exactly when the case is AIFF, so each format gets its own
        // byte order.
        const auto samples = melodySamples (frames, c.bits, c.aiff);
        // Builds the same file with only the declared bit depth changed, so both reads below see
        // identical sample bytes.
        const auto fileOf = [&] (int bits)
        {
            if (c.aiff)
                return form ("FORM", "AIFF", { { "COMM", aiffCommon (1, (juce::uint32) frames, bits, inputRate) }, { "SSND", aiffSound (samples) } });

            // The WAV passes the container's byte count, 16 / 8 = 2 or 24 / 8 = 3, whichever bit
            // depth it declares.
            return form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (1, 1, inputRate, bits, c.containerBits / 8) }, { "data", samples } });
        };

        // The same bytes called samples of their container's size are read the same.
        const auto read = judgeInput (fileOf (c.bits));
        // A file that declares the container size itself is the baseline that the odd size must
        // match sample for sample.
        const auto asContainer = judgeInput (fileOf (c.containerBits));
        EXPECT_EQ (read.verdict, juce::String (frames) + " samples");
        EXPECT_EQ (read.samples, asContainer.samples);
        // Equality alone would also pass if both reads came out silent or scaled toward zero. A
        // peak above 0.2 shows that the melody arrives.
        EXPECT_GT (*std::max_element (read.samples.begin(), read.samples.end()), 0.2f);
    }
}

TEST (UncompressedInput, HeaderEdgesGiveTheFileItsOwnVerdict)
{
    constexpr juce::int64 frames = 6000; // 0.75 s
    // The WAV cases use the little-endian bytes and the AIFF cases the big-endian ones. Each holds
    // 6000 frames of 16 bits, which is 12000 bytes.
    const auto le = melodySamples (frames, 16, false);
    const auto be = melodySamples (frames, 16, true);
    const auto fmt = wavFormat (1, inputRate, 16);
    const auto held = juce::String (frames) + " samples";

    // 2 s of tone in a LIST chunk, after a data chunk of 0 bytes in a file whose RIFF size is exact.
    const auto listAfterEmptyData = form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", {} }, { "LIST", melodySamples (2 * inputRate, 16, false) } });

    // An 8-bit WAV of an odd number of bytes whose writer left the pad byte out before a LIST chunk.
    const auto oddWithoutPad = [&]
    {
        // Built byte by byte so that the LIST chunk starts right after the 6001 odd data bytes,
        // with no pad byte between them.
        juce::MemoryOutputStream body;
        body.write ("WAVEfmt ", 8);
        body.writeInt (16);
        body << wavFormat (1, inputRate, 8);
        body.write ("data", 4);
        // The data size is 6001, which is odd. A reader that adds the customary pad byte would
        // look for the next chunk one byte too late.
        body.writeInt ((int) frames + 1);
        body << melodySamples (frames + 1, 8, false);
        body.write ("LIST", 4);
        body.writeInt (4);
        body.write ("INFO", 4);
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size is the body's exact length, with no padding anywhere.
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }();

    // sox, writing an AIFF into a pipe, claims 0x7f000000 bytes of samples.
    const auto soxPiped = [&] (juce::uint32 claimedFrames)
    {
        // The SSND size is 8 bytes of offset and block size plus 2 bytes for each claimed 16-bit
        // frame. At the marker, 0x7f000000 / 2 frames give 8 + 0x7f000000. The FORM size is fixed
        // whatever the file really holds.
        return form ("FORM", "AIFF", { { "COMM", aiffCommon (1, claimedFrames, 16, inputRate) }, { "SSND", aiffSound (be), 8 + claimedFrames * 2 } }, 0x7f000000u + 46);
    };

    // This is 2^64 - 20, a ds64 data size that no file can hold.
    constexpr auto nearlyAll = ~(juce::uint64) 0 - 19;
    // Builds the warning that follows the sample count when a header claims more audio than the
    // file holds.
    const auto claims = [] (const juce::String& claimed, const juce::String& holds)
    {
        return "; the header of input claims " + claimed + " of audio, the file holds " + holds + ": analysing those";
    };

    // Each case pairs a complete file with the exact verdict it must earn. A verdict of held means
    // all 6000 frames were read.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String verdict;
    };

    // Worked numbers behind the verdicts. One frame past the marker claims 1065353217 frames /
    // 8000 Hz = 133169.15 s. The fl32 verdict matches 12000 bytes read as 4-byte samples: 3000
    // frames, or 0.375 s shown as 0.38 s. A-law has one byte per sample, so 12000 bytes give 12000
    // samples. 0xDB01 is 56065 channels. The two fmt chunks that disagree still yield 6000 frames,
    // which a stereo reading of 12000 bytes could not give.
    const Case cases[] = {
        // FFmpeg takes a data size of 0 as a pipe writer's "unknown": the samples run to the
        // end, the LIST chunk's header (4 samples) and its 2 s of tone, which the warning says.
        { "data size 0, then a chunk", listAfterEmptyData,
          juce::String (4 + 2 * inputRate) + " samples; the header of input claims 0.00 s of audio, the file holds 2.00 s: analysing those" },
        { "data size 0 at the end", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le, 0 } }, 0), held },
        { "ds64 data size near 2^64",
          form ("RF64", "WAVE", { { "ds64", dataSize64 (4 + 36 + 24 + 8 + (juce::uint64) le.getSize(), nearlyAll, frames) }, { "fmt ", fmt }, { "data", le, 0xffffffffu } }, 0xffffffffu),
          "input is damaged: its WAV / WAVE (Waveform Audio) (wav) header cannot be read" },
        { "two fmt chunks that disagree", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "fmt ", wavFormat (2, inputRate, 16) }, { "data", le } }), held },
        { "two fmt chunks that agree", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "fmt ", fmt }, { "data", le } }), held },
        { "odd data without its pad byte", oddWithoutPad, juce::String (frames + 1) + " samples" },
        { "extensible, 130 channels beyond a mask of 2",
          form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (0xfffe, 132, inputRate, 16, 2, extensiblePcm (16, 3)) }, { "data", silence (frames + 1, 132 * 2) } }),
          "cannot read input: it has 132 channels, more than the 64 the tool mixes" },
        { "channel field 0xDB01", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (1, 0xdb01, inputRate, 16, 2) }, { "data", le } }),
          "cannot read input: it has 56065 channels, more than the 64 the tool mixes" },
        { "sox's unknown length in a pipe", soxPiped (0x7f000000u / 2), held },
        { "a claim one frame beyond sox's marker", soxPiped (0x7f000000u / 2 + 1), held + claims ("133169.15 s", "0.75 s") },
        { "sox's unknown length of a WAV in a pipe", form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le, 0x7ffff000u } }, 0x7ffff024u), held },
        { "65-bit WAV", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (1, 1500, inputRate, 65, 5761 / 1500) }, { "data", silence (4, 5761) } }),
          "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "1-bit WAV of 32767 channels", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (1, 32767, inputRate, 1, 1) }, { "data", silence (4, 32767) } }),
          "cannot read input: it has 32767 channels, more than the 64 the tool mixes" },
        { "8-bit float WAV", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (3, 1, inputRate, 8, 1) }, { "data", le } }), "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "16-bit float WAV", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (3, 1, inputRate, 16, 2) }, { "data", le } }), "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "24-bit float WAV", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (3, 1, inputRate, 24, 3) }, { "data", le } }), "cannot read input: its audio is in a format FFmpeg does not decode" },
        { "33-bit AIFF", form ("FORM", "AIFF", { { "COMM", aiffCommon (1, (juce::uint32) frames, 33, inputRate) }, { "SSND", aiffSound (silence (frames, 5)) } }),
          "input is damaged: its Audio IFF (aiff) header cannot be read" },
        { "16-bit float AIFC", form ("FORM", "AIFC", { { "COMM", aiffCommonOf (1, (juce::uint32) frames, 16, "fl32") }, { "SSND", aiffSound (be) } }),
          "input is too short to analyse: 0.38 s of audio, more than 0.5 s is needed" },
        { "little-endian AIFC", form ("FORM", "AIFC", { { "COMM", aiffCommonOf (1, (juce::uint32) frames, 16, "sowt") }, { "SSND", aiffSound (le) } }), held },
        { "A-law WAV", form ("RIFF", "WAVE", { { "fmt ", wavFormatFields (6, 1, inputRate, 8, 1) }, { "data", le } }),
          juce::String (2 * frames) + " samples" },
    };

    // A plain 16-bit mono WAV of the same bytes is the reference that every 6000-sample result
    // must equal.
    const auto reference = judgeInput (form ("RIFF", "WAVE", { { "fmt ", fmt }, { "data", le } }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto opened = judgeInput (c.bytes);
        EXPECT_EQ (opened.verdict, c.verdict);

        // The melody, wherever a row holds it.
        if (opened.samples.size() == (size_t) frames)
        {
            EXPECT_EQ (opened.samples, reference.samples);
        }
    }
}

#endif
