#pragma once

// Compressed test files for the transcription tool: made from WAVs by Debian's ffmpeg
// (installed by tools/setup.sh tests), and FLAC frames taken apart to be damaged,
// renumbered or swapped as a writer of broken files would.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace compressedfixtures
{
/** Runs ffmpeg quietly with these arguments after the input; its standard output, or
    nothing when it failed. */
inline std::optional<juce::MemoryBlock> runFfmpeg (const juce::StringArray& arguments)
{
    juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y" };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;

    juce::MemoryBlock output;
    char buffer[1 << 14];

    for (int got; (got = process.readProcessOutput (buffer, sizeof (buffer))) > 0;)
        output.append (buffer, (size_t) got);

    process.waitForProcessToFinish (60000);

    if (process.getExitCode() != 0)
        return std::nullopt;

    return output;
}

/** Encodes a file with ffmpeg's options for the output (codec, rate, container). */
inline bool encode (const juce::File& input, const juce::File& output, const juce::StringArray& options)
{
    juce::StringArray arguments { "-i", input.getFullPathName() };
    arguments.addArray (options);
    arguments.add (output.getFullPathName());
    return runFfmpeg (arguments).has_value();
}

/** CRC-8 of a FLAC frame header: polynomial 0x07, from 0. */
inline std::uint8_t flacCrc8 (const std::uint8_t* bytes, size_t size)
{
    std::uint8_t crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }

    return crc;
}

/** CRC-16 of a FLAC frame: polynomial 0x8005, from 0. */
inline std::uint16_t flacCrc16 (const std::uint8_t* bytes, size_t size)
{
    std::uint16_t crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (std::uint16_t) (bytes[i] << 8);

        for (int bit = 0; bit < 8; ++bit)
            crc = (std::uint16_t) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
    }

    return crc;
}

/** A FLAC stream cut into its metadata and its frames, each frame whole with its checksums. */
struct FlacStream
{
    juce::MemoryBlock metadata;             // "fLaC" and every metadata block
    std::vector<juce::MemoryBlock> frames;

    /** Where a fixed-block-size frame header's number (UTF-8 coded) ends. */
    static size_t numberEnd (const juce::MemoryBlock& frame)
    {
        const auto first = (std::uint8_t) frame[4];
        size_t length = 1;

        if ((first & 0x80) != 0)
            for (length = 0; length < 7 && (first & (0x80 >> length)) != 0;)
                ++length;

        return 4 + length;
    }

    static FlacStream split (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        const auto size = bytes.getSize();
        size_t position = 4;

        for (auto last = false; ! last && position + 4 <= size;)
        {
            last = (data[position] & 0x80) != 0;
            position += 4 + (size_t) ((data[position + 1] << 16) | (data[position + 2] << 8) | data[position + 3]);
        }

        FlacStream stream;
        stream.metadata = juce::MemoryBlock (data, position);

        // A frame ends where the bytes since its start carry a valid checksum and the next
        // one begins with a sync code, or at the end.
        auto start = position;

        for (auto end = start + 2; end <= size; ++end)
        {
            const auto atEnd = end == size;
            const auto nextSync = ! atEnd && end + 1 < size && data[end] == 0xff && (data[end + 1] & 0xfe) == 0xf8;

            if ((atEnd || nextSync) && flacCrc16 (data + start, end - start) == 0)
            {
                stream.frames.emplace_back (data + start, end - start);
                start = end;
            }
        }

        return stream;
    }

    /** A frame with another number, its checksums made again. */
    static juce::MemoryBlock renumber (const juce::MemoryBlock& frame, std::uint64_t number)
    {
        juce::MemoryOutputStream out;
        out.write (frame.getData(), 4);

        // UTF-8 as FLAC codes frame numbers, up to 36 bits.
        if (number < 0x80)
            out.writeByte ((char) number);
        else
        {
            int continuation = 1;

            while (number >> (6 * continuation) >= (std::uint64_t) (0x40 >> continuation))
                ++continuation;

            out.writeByte ((char) ((0xff00 >> (continuation + 1)) | (number >> (6 * continuation))));

            for (int i = continuation - 1; i >= 0; --i)
                out.writeByte ((char) (0x80 | ((number >> (6 * i)) & 0x3f)));
        }

        // What follows the number in the header (block size or rate codes), then its CRC-8.
        const auto oldNumberEnd = numberEnd (frame);
        const auto* bytes = static_cast<const std::uint8_t*> (frame.getData());
        const auto blockCode = bytes[2] >> 4, rateCode = bytes[2] & 0x0f;
        const auto extra = (blockCode == 6 ? 1u : blockCode == 7 ? 2u : 0u) + (rateCode == 12 ? 1u : rateCode >= 13 && rateCode <= 14 ? 2u : 0u);
        out.write (bytes + oldNumberEnd, extra);
        auto header = out.getMemoryBlock();
        const auto crc8 = flacCrc8 (static_cast<const std::uint8_t*> (header.getData()), header.getSize());
        header.append (&crc8, 1);

        // The rest of the frame, then its CRC-16.
        const auto bodyStart = oldNumberEnd + extra + 1;
        header.append (bytes + bodyStart, frame.getSize() - bodyStart - 2);
        const auto crc16 = flacCrc16 (static_cast<const std::uint8_t*> (header.getData()), header.getSize());
        const std::uint8_t footer[2] = { (std::uint8_t) (crc16 >> 8), (std::uint8_t) crc16 };
        header.append (footer, 2);
        return header;
    }

    juce::MemoryBlock join() const
    {
        auto bytes = metadata;

        for (const auto& frame : frames)
            bytes.append (frame.getData(), frame.getSize());

        return bytes;
    }
};
} // namespace compressedfixtures
