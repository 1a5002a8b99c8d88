/*
 * Implements the primitives of the chunk walk. chunkAt reads an 8-byte header through the buffered
 * stream. isWhole and chunkStartsAt judge whether a header is plausible, and nextChunkStart uses
 * them to decide whether an odd-sized body was padded. describeBreak words why the walk stops.
 */
#include "analysis/audiofile/ChunkIterator.h"

#include <algorithm>

namespace
{
bool isPrintable (const juce::uint8* id)
{
    return std::all_of (id, id + 4, [] (juce::uint8 c) { return c >= 0x20 && c < 0x7f; });
}
} // namespace

juce::String ChunkIterator::Chunk::describe() const
{
    return "\"" + juce::String (reinterpret_cast<const char*> (id), 4) + "\" chunk at byte " + juce::String (position);
}

ChunkIterator::ChunkIterator (juce::InputStream& source, bool isBigEndian)
    : in (source, 1 << 16), size (source.getTotalLength()), bigEndian (isBigEndian)
{
}

juce::uint32 ChunkIterator::readUInt32 (const juce::uint8* bytes) const
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (bytes) : juce::ByteOrder::littleEndianInt (bytes);
}

bool ChunkIterator::readAt (juce::int64 position, void* destination, int bytes)
{
    return in.setPosition (position) && in.read (destination, bytes) == bytes;
}

std::optional<ChunkIterator::Chunk> ChunkIterator::chunkAt (juce::int64 position)
{
    juce::uint8 header[8] {};

    // A header that would cross the end of the file is refused before any read; a failed seek or
    // short read also gives nothing.
    if (position + 8 > size || ! readAt (position, header, 8))
        return std::nullopt;

    Chunk chunk;
    std::copy_n (header, 4, chunk.id);
    chunk.size = readUInt32 (header + 4);
    chunk.position = position;
    return chunk;
}

bool ChunkIterator::isWhole (const Chunk& chunk) const
{
    return isPrintable (chunk.id) && chunk.end() <= size;
}

bool ChunkIterator::chunkStartsAt (juce::int64 position)
{
    const auto chunk = chunkAt (position);
    return chunk.has_value() && isWhole (*chunk);
}

juce::int64 ChunkIterator::nextChunkStart (juce::int64 end, juce::uint64 bodySize)
{
    if ((bodySize & 1) == 0)
        return end;

    // Example: a 7-byte body ending at 107. If no whole chunk starts at 108 but one does at 107,
    // the pad byte was left out and 107 is returned; otherwise the answer is 108, including when
    // both or neither position holds a chunk.
    return ! chunkStartsAt (end + 1) && chunkStartsAt (end) ? end : end + 1;
}

juce::String ChunkIterator::describeBreak (const Chunk& chunk) const
{
    // An unprintable id means no header is there at all, so the message blames where the previous
    // chunk ended.
    if (isPrintable (chunk.id))
        return "its " + chunk.describe() + " runs past the end of the file";

    return "no chunk starts at byte " + juce::String (chunk.position) + ", where the one before it ends";
}
