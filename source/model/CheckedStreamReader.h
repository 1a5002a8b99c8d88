#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

/** Reads a binary block in the framework's stream conventions (little-endian integers
    and doubles, strings as UTF-8 and a NUL), remembering whether any read came up short.
    Unlike the stream's own readers, a value cut off by the end of the stream is a failure,
    not a zero, so a truncated block can be told from a complete one.
*/
class CheckedStreamReader
{
public:
    explicit CheckedStreamReader (juce::InputStream& source) : stream (source) {}

    bool readInt (int& value);
    bool readInt64 (juce::int64& value);
    bool readFloat (float& value);
    bool readDouble (double& value);
    bool readByte (std::int8_t& value);
    bool readString (std::string& value);

    /** Reads exactly numBytes raw bytes. */
    bool readBytes (void* destination, int numBytes);

    /** Bytes left in the stream, or -1 when the stream does not know its length. */
    juce::int64 getNumBytesRemaining() const;

    /** True when a count of records of at least minimumRecordSize bytes each can still
        be in the stream (always true for a stream of unknown length). */
    bool canHold (juce::int64 count, juce::int64 minimumRecordSize) const;

    bool hasFailed() const noexcept { return failed; }

private:
    bool readExactly (void* destination, int numBytes);

    juce::InputStream& stream;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (CheckedStreamReader)
};
