/*
 * Builds WAV, RF64 and AIFF files by hand. The helpers make chunk bodies (fmt, ds64, COMM, SSND)
 * and sample bytes, and form() wraps them in the outer header. form() lays out chunks in the given
 * order without checks, so any order or size field a test asks for ends up in the bytes.
 */
#include "support/analysis/ChunkFiles.h"

#include <cmath>
#include <cstring>

namespace chunkfiles
{
namespace
{
// The size goes through int so that it keeps its four bytes. For example, 0xFFFFFFFF is written as
// -1, which gives the same bytes FF FF FF FF.
void writeSize (juce::MemoryOutputStream& out, juce::uint32 size, bool bigEndian)
{
    if (bigEndian)
        out.writeIntBigEndian ((int) size);
    else
        out.writeInt ((int) size);
}

/** An 80-bit extended float of a whole number, as AIFF stores its sample rate. */
void writeExtended (juce::MemoryOutputStream& out, int value)
{
    // top is the index of the highest set bit, and the exponent is that index plus the bias 16383.
    // The shift puts that bit at bit 63 as the explicit integer bit. For 48000, top is 15 (32768 ≤
    // 48000 < 65536), so the exponent is 16398 and the mantissa is 48000 << 48.
    const auto top = 31 - __builtin_clz ((unsigned int) value);
    out.writeShortBigEndian ((short) (16383 + top));
    out.writeInt64BigEndian ((juce::int64) ((juce::uint64) value << (63 - top)));
}
} // namespace

juce::MemoryBlock form (const char* id, const char* type, const std::vector<Chunk>& chunks, std::optional<juce::uint32> sizeField)
{
    // Only a FORM file writes its sizes big-endian. RIFF and RF64 write them little-endian.
    const auto bigEndian = std::strcmp (id, "FORM") == 0;
    juce::MemoryOutputStream body;
    body.write (type, 4);

    for (const auto& chunk : chunks)
    {
        body.write (chunk.id, 4);
        // An odd body gets one zero byte of padding that its size field does not count. The form's
        // size does count it.
        writeSize (body, chunk.sizeField.value_or ((juce::uint32) chunk.body.getSize()), bigEndian);
        body << chunk.body;
        body.writeRepeatedByte (0, chunk.body.getSize() & 1);
    }

    juce::MemoryOutputStream out;
    out.write (id, 4);
    // By default the form size covers everything after the size field. For one 3-byte chunk that
    // is 4 (type) + 8 (chunk header) + 3 + 1 (pad) = 16, in a 24-byte file.
    writeSize (out, sizeField.value_or ((juce::uint32) body.getDataSize()), bigEndian);
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFormat (int channels, int rate, int bitsPerSample)
{
    const auto frameBytes = channels * bitsPerSample / 8;
    juce::MemoryOutputStream out;
    // Format tag 1 is plain PCM. For 2 channels of 16 bits at 44100, frameBytes is 4 and the byte
    // rate is 176400.
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * frameBytes);
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) bitsPerSample);
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFormatFields (int tag, int channels, int rate, int bitsPerSample, int bytesPerSample, const juce::MemoryBlock& extension)
{
    juce::MemoryOutputStream out;
    out.writeShort ((short) tag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    // The byte rate and block align come from bytesPerSample, not bitsPerSample, so 20-bit samples
    // in 3 bytes give a block align of 3 per channel. The extension bytes go in exactly as given.
    out.writeInt (rate * channels * bytesPerSample);
    out.writeShort ((short) (channels * bytesPerSample));
    out.writeShort ((short) bitsPerSample);
    out << extension;
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFormatWithByteRate (int tag, int channels, int rate, int bytesPerSecond, int bitsPerSample)
{
    juce::MemoryOutputStream out;
    out.writeShort ((short) tag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (bytesPerSecond);
    // The block align field is 0.
    out.writeShort (0);
    out.writeShort ((short) bitsPerSample);
    return out.getMemoryBlock();
}

juce::MemoryBlock dataSize64 (juce::uint64 riffBytes, juce::uint64 dataBytes, juce::uint64 frames)
{
    juce::MemoryOutputStream out;
    out.writeInt64 ((juce::int64) riffBytes);
    out.writeInt64 ((juce::int64) dataBytes);
    out.writeInt64 ((juce::int64) frames);
    // The table count of zero ends the ds64 body.
    out.writeInt (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock aiffCommon (int channels, juce::uint32 frames, int bitsPerSample, int rate)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian ((int) frames);
    out.writeShortBigEndian ((short) bitsPerSample);
    writeExtended (out, rate);
    return out.getMemoryBlock();
}

juce::MemoryBlock aiffSound (const juce::MemoryBlock& samples, juce::uint32 offset)
{
    juce::MemoryOutputStream out;
    out.writeIntBigEndian ((int) offset);
    out.writeIntBigEndian (0);
    // offset filler bytes sit between the header and the samples, so a reader that ignores the
    // offset reads filler as samples.
    out.writeRepeatedByte (0x55, offset);
    out << samples;
    return out.getMemoryBlock();
}

juce::MemoryBlock pcm16 (const std::function<float (juce::int64)>& sample, juce::int64 frames, bool bigEndian)
{
    juce::MemoryOutputStream out;

    for (juce::int64 i = 0; i < frames; ++i)
    {
        // The sample is scaled by 32767, rounded and clamped. 1.0 gives 32767, -1.0 gives -32767,
        // and 1.5 gives 49151, which is clamped to 32767.
        const auto value = (short) juce::jlimit (-32768, 32767, (int) std::lround (sample (i) * 32767.0f));

        if (bigEndian)
            out.writeShortBigEndian (value);
        else
            out.writeShort (value);
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock silence (juce::int64 frames, int bytesPerFrame)
{
    // The true argument zero-fills the block: 100 frames of 4 bytes give 400 zero bytes.
    juce::MemoryBlock bytes ((size_t) (frames * bytesPerFrame), true);
    return bytes;
}
} // namespace chunkfiles
