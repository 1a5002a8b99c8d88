#pragma once

#include <juce_core/juce_core.h>

/** The chunks of a RIFF, RF64 or AIFF file one after another: each one's id, size field
    and place. Both families lay their chunks out alike, a size field of the family's byte
    order after a four-character id, each chunk padded to an even size; a writer that left
    a pad byte out is followed where the next chunk starts right after the body. Headers
    are read through a buffer: a file may hold millions of them.
*/
class ChunkIterator
{
public:
    struct Chunk
    {
        juce::uint8 id[4] {};
        juce::uint32 size = 0;
        juce::int64 position = 0; // of its header

        bool is (const char* name) const { return std::equal (id, id + 4, name); }
        juce::int64 bodyStart() const { return position + 8; }
        juce::int64 end() const { return bodyStart() + (juce::int64) size; }

        /** As messages name it: "\"LIST\" chunk at byte 36". */
        juce::String describe() const;
    };

    /** Reads the file from its start; its form's 12-byte header is the caller's. */
    ChunkIterator (juce::InputStream& source, bool bigEndian);

    juce::int64 fileSize() const { return size; }
    juce::uint32 readUInt32 (const juce::uint8* bytes) const;
    bool readAt (juce::int64 position, void* destination, int bytes);

    /** The chunk at the position, when 8 bytes are left there for its header. */
    std::optional<Chunk> chunkAt (juce::int64 position);

    /** A chunk with a printable id starts there and its body ends within the file. */
    bool chunkStartsAt (juce::int64 position);

    /** Where the chunk after one whose body ends at `end` starts: a byte further when its
        size is odd, unless the writer left that pad byte out and a chunk starts at `end`. */
    juce::int64 nextChunkStart (juce::int64 end, juce::uint64 bodySize);

    /** The chunk's id is printable and its body ends within the file. */
    bool isWhole (const Chunk& chunk) const;

    /** Why the walk cannot go on at this chunk, which is not whole. */
    juce::String describeBreak (const Chunk& chunk) const;

private:
    juce::BufferedInputStream in;
    const juce::int64 size;
    const bool bigEndian;

    JUCE_DECLARE_NON_COPYABLE (ChunkIterator)
};
