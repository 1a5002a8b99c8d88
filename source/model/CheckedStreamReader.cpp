/*
 * Reads little-endian values from a stream through one guarded read. The first short read sets a
 * sticky failed flag, and that flag makes every later read fail too.
 */
#include "model/CheckedStreamReader.h"

#include <cstring>

bool CheckedStreamReader::readExactly (void* destination, int numBytes)
{
    // Once failed, the stream is not read again, so it stays at the position where the failure
    // happened.
    if (! failed && stream.read (destination, numBytes) != numBytes)
        failed = true;

    return ! failed;
}

bool CheckedStreamReader::readInt (int& value)
{
    char bytes[4];

    if (! readExactly (bytes, 4))
        return false;

    value = (int) juce::ByteOrder::littleEndianInt (bytes);
    return true;
}

bool CheckedStreamReader::readBytes (void* destination, int numBytes)
{
    return readExactly (destination, numBytes);
}

bool CheckedStreamReader::readInt64 (juce::int64& value)
{
    char bytes[8];

    if (! readExactly (bytes, 8))
        return false;

    value = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes);
    return true;
}

bool CheckedStreamReader::readFloat (float& value)
{
    char bytes[4];

    if (! readExactly (bytes, 4))
        return false;

    const auto bits = juce::ByteOrder::littleEndianInt (bytes);
    // memcpy moves the integer's bits into the float without breaking aliasing rules.
    std::memcpy (&value, &bits, sizeof (value));
    return true;
}

bool CheckedStreamReader::readByte (std::int8_t& value)
{
    return readExactly (&value, 1);
}

bool CheckedStreamReader::readDouble (double& value)
{
    char bytes[8];

    if (! readExactly (bytes, 8))
        return false;

    const auto bits = juce::ByteOrder::littleEndianInt64 (bytes);
    std::memcpy (&value, &bits, sizeof (value));
    return true;
}

bool CheckedStreamReader::readString (std::string& value)
{
    std::string text;

    // Bytes are read one at a time up to the NUL, which is consumed but not stored. With no NUL
    // before the end, the read fails and value is left unchanged.
    for (;;)
    {
        char c = 0;

        if (! readExactly (&c, 1))
            return false;

        if (c == 0)
            break;

        text.push_back (c);
    }

    value = std::move (text);
    return true;
}

juce::int64 CheckedStreamReader::getNumBytesRemaining() const
{
    return stream.getNumBytesRemaining();
}

bool CheckedStreamReader::canHold (juce::int64 count, juce::int64 minimumRecordSize) const
{
    const auto remaining = getNumBytesRemaining();
    // Divides instead of multiplying, so count times size cannot overflow. Example: 100 bytes left
    // with 8-byte records holds up to 12.
    return remaining < 0 || count <= remaining / minimumRecordSize;
}
