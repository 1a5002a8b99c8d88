/*
 * Finds the chunk sizes that a pipe writer left unknown in a WAV or AIFF header and builds
 * four-byte mends stating what the input really holds. Chunks are walked through ChunkReader from
 * offset 12. For a WAV it also records the data size claimed and renames every later data chunk.
 */
#include "HeaderSizes.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
// What pipe writers leave in a size they cannot fill in.
constexpr std::uint32_t allOnes = 0xffffffffu;
constexpr std::uint32_t soxWavDataBytes = 0x7ffff000u;
constexpr std::uint32_t soxAiffSampleBytes = 0x7f000000u;

// Enough for every header a writer puts before its samples.
constexpr int maxChunksWalked = 64;

struct ChunkHeader
{
    char id[4] {};
    std::uint32_t size = 0;
};

// Reads four bytes as an unsigned number, most significant byte first when bigEndian is set.
std::uint32_t readNumber (const std::uint8_t* bytes, bool bigEndian)
{
    std::uint32_t value = 0;

    for (int i = 0; i < 4; ++i)
        value |= (std::uint32_t) bytes[bigEndian ? 3 - i : i] << (8 * i);

    return value;
}

// The value is clamped into 32 bits and written in the file's byte order, so 1000 little-endian
// becomes e8 03 00 00.
HeaderMend makeMend (std::int64_t offset, std::int64_t value, bool bigEndian)
{
    const auto number = (std::uint32_t) std::clamp<std::int64_t> (value, 0, allOnes);
    HeaderMend mend { offset, {} };

    for (int i = 0; i < 4; ++i)
        mend.bytes[(size_t) (bigEndian ? 3 - i : i)] = (std::uint8_t) (number >> (8 * i));

    return mend;
}

class ChunkReader
{
public:
    ChunkReader (InputBytes& inputToRead, bool isBigEndian) : input (inputToRead), bigEndian (isBigEndian) {}

    std::optional<ChunkHeader> readHeader (std::int64_t position) const
    {
        std::uint8_t bytes[8];

        if (input.readAt (position, bytes, 8) != 8)
            return std::nullopt;

        ChunkHeader header;
        std::memcpy (header.id, bytes, 4);
        header.size = readNumber (bytes + 4, bigEndian);
        return header;
    }

    // Fewer than four bytes go at the end of the buffer for big-endian and at the start for
    // little-endian, so the two bytes 00 02 read as 2.
    std::optional<std::uint32_t> readNumberAt (std::int64_t position, int bytes) const
    {
        std::uint8_t data[4] {};

        if (input.readAt (position, data + (bigEndian ? 4 - bytes : 0), bytes) != bytes)
            return std::nullopt;

        return readNumber (data, bigEndian);
    }

    InputBytes& input;
    const bool bigEndian;
};

bool isUnknown (std::uint32_t size) { return size == 0 || size == allOnes; }

/** The header position of the first chunk of this id from `from` on, when the walk reaches it. */
std::optional<std::int64_t> findChunk (const ChunkReader& chunks, const char* id, std::int64_t size, std::int64_t from = 12,
                                       std::optional<std::int64_t>* commonChunk = nullptr)
{
    auto position = from;

    // The walk stops after maxChunksWalked headers, at the end of the input, or at a short read.
    // Only a COMM met before the wanted chunk is recorded.
    for (int i = 0; i < maxChunksWalked && position + 8 <= size; ++i)
    {
        const auto header = chunks.readHeader (position);

        if (! header.has_value())
            return std::nullopt;

        if (std::memcmp (header->id, id, 4) == 0)
            return position;

        if (commonChunk != nullptr && std::memcmp (header->id, "COMM", 4) == 0)
            *commonChunk = position;

        // An odd chunk size is followed by one pad byte.
        position += 8 + (std::int64_t) header->size + (header->size & 1);
    }

    return std::nullopt;
}

HeaderSizes readWave (const ChunkReader& chunks, std::uint32_t formSize, std::int64_t size)
{
    const auto data = findChunk (chunks, "data", size);

    if (! data.has_value())
        return {};

    // An unknown or sox-marked data size is mended to run to the input's end: a 1000-byte file
    // with data at 36 gets a form size of 992 and a data size of 956.
    const auto dataSize = chunks.readHeader (*data)->size;

    // An empty data chunk before other chunks is empty.
    if (isUnknown (dataSize) || dataSize == soxWavDataBytes)
        if (dataSize != 0 || isUnknown (formSize))
            return { { makeMend (4, size - 8, false), makeMend (*data + 4, size - *data - 8, false) }, std::nullopt, std::nullopt };

    // FFmpeg reads the last data chunk: every later one is hidden from it, as unknown chunks
    // are skipped.
    HeaderSizes sizes { {}, dataSize, std::nullopt };
    // The search for later data chunks resumes after this chunk's body and pad byte.
    auto from = *data + 8 + (std::int64_t) dataSize + (dataSize & 1);

    while (const auto later = findChunk (chunks, "data", size, from))
    {
        sizes.laterDataChunk = sizes.laterDataChunk.value_or (*later);
        // Renamed JUNK, a later data chunk is skipped like any unknown chunk, and laterDataChunk
        // keeps the first one found.
        sizes.mends.push_back ({ *later, { 'J', 'U', 'N', 'K' } });
        const auto laterSize = chunks.readHeader (*later)->size;
        from = *later + 8 + (std::int64_t) laterSize + (laterSize & 1);
    }

    return sizes;
}

// An AIFF is mended only when both its SSND and COMM chunks are found and their fields can be
// read.
std::vector<HeaderMend> mendAiff (const ChunkReader& chunks, std::uint32_t formSize, std::int64_t size)
{
    std::optional<std::int64_t> common;
    const auto sound = findChunk (chunks, "SSND", size, 12, &common);

    if (! sound.has_value() || ! common.has_value())
        return {};

    const auto soundSize = chunks.readHeader (*sound)->size;
    // COMM holds the channel count at 8, the frame count at 10 and the sample size at 14 bytes
    // from its header; SSND holds its offset at 8.
    const auto channels = chunks.readNumberAt (*common + 8, 2);
    const auto bits = chunks.readNumberAt (*common + 14, 2);
    const auto offset = chunks.readNumberAt (*sound + 8, 4);

    if (! channels.has_value() || ! bits.has_value() || ! offset.has_value() || *channels == 0 || *bits == 0)
        return {};

    const std::int64_t frameBytes = (std::int64_t) *channels * ((*bits + 7) / 8);
    // The marker counts whole frames only: sox's sample bytes rounded down to a multiple of the
    // frame size, plus 8 for SSND's offset and block size fields.
    const auto soxMarker = 8 + (soxAiffSampleBytes / frameBytes) * frameBytes;

    // The sizes are mended when both say unknown or when the sound size equals sox's marker;
    // otherwise they are left as written.
    if (! (isUnknown (soundSize) && isUnknown (formSize)) && soundSize != soxMarker)
        return {};

    const auto soundBytes = size - *sound - 8;
    // Stereo 16-bit gives 4-byte frames, so 1008 bytes after SSND's header with offset 0 hold 250
    // frames.
    const auto frames = std::max<std::int64_t> (0, soundBytes - 8 - *offset) / frameBytes;
    return { makeMend (4, size - 8, true), makeMend (*sound + 4, soundBytes, true), makeMend (*common + 10, frames, true) };
}
} // namespace

// Only RIFF/WAVE and FORM/AIFF or AIFC inputs of at least 12 bytes get sizes; any other input gets
// none.
HeaderSizes readHeaderSizes (InputBytes& input)
{
    std::uint8_t head[12];

    if (input.readAt (0, head, 12) != 12)
        return {};

    const auto size = input.getSize();

    if (std::memcmp (head, "RIFF", 4) == 0 && std::memcmp (head + 8, "WAVE", 4) == 0)
        return readWave (ChunkReader (input, false), readNumber (head + 4, false), size);

    if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
        return { mendAiff (ChunkReader (input, true), readNumber (head + 4, true), size), std::nullopt, std::nullopt };

    return {};
}
