/*
 * Reads a Standard MIDI File byte by byte into absolute-tick events, for checking written files in
 * tests, and builds the meta events expected in a conductor track. A ByteCursor walks the file
 * with bounds checks that return nothing instead of reading past the end. parseMidiFile reads the
 * header, then hands each track chunk's body to parseTrack, which keeps its own cursor and running
 * status. Any short, unknown or leftover data makes the whole parse return nothing.
 */
#include "support/model/MidiFileParsing.h"

namespace testsupport
{
namespace
{
class ByteCursor
{
public:
    ByteCursor (const juce::uint8* start, size_t size) : data (start), length (size) {}

    bool atEnd() const { return position >= length; }
    bool has (size_t n) const { return position + n <= length; }

    // Reads numBytes bytes, most significant first; for example, 00 00 01 e0 gives 480. Fails
    // without moving the cursor when too few bytes remain.
    std::optional<juce::uint32> readBigEndian (int numBytes)
    {
        if (! has ((size_t) numBytes))
            return std::nullopt;

        juce::uint32 value = 0;

        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | data[position++];

        return value;
    }

    // Reads a delta time or length of at most four bytes, each giving seven bits, with the top bit
    // set while more follow; for example, 81 00 gives 128. A fifth continuation byte, or running
    // out, returns nothing.
    std::optional<juce::uint32> readVariableLength()
    {
        juce::uint32 value = 0;

        for (int i = 0; i < 4; ++i)
        {
            if (atEnd())
                return std::nullopt;

            const auto byte = data[position++];
            value = (value << 7) | (byte & 0x7f);

            if ((byte & 0x80) == 0)
                return value;
        }

        return std::nullopt;
    }

    std::optional<juce::uint8> readByte()
    {
        if (atEnd())
            return std::nullopt;

        return data[position++];
    }

    const juce::uint8* current() const { return data + position; }
    void skip (size_t n) { position += n; }

private:
    const juce::uint8* data;
    size_t length;
    size_t position = 0;
};

std::optional<std::vector<ParsedMidiEvent>> parseTrack (const juce::uint8* body, size_t size)
{
    ByteCursor cursor (body, size);
    std::vector<ParsedMidiEvent> events;
    juce::int64 tick = 0;
    // Zero is below 0x80, so a data byte before any status byte fails the status check.
    juce::uint8 runningStatus = 0;

    while (! cursor.atEnd())
    {
        const auto delta = cursor.readVariableLength();
        auto first = cursor.readByte();

        if (! delta || ! first)
            return std::nullopt;

        tick += *delta;
        ParsedMidiEvent event { tick, {} };

        if (*first == 0xff)
        {
            const auto type = cursor.readByte();
            const auto length = cursor.readVariableLength();

            if (! type || ! length || ! cursor.has (*length))
                return std::nullopt;

            event.bytes = { 0xff, *type };
            // Meta events keep their one-byte length as written by every writer here.
            event.bytes.push_back ((juce::uint8) *length);
            event.bytes.insert (event.bytes.end(), cursor.current(), cursor.current() + *length);
            cursor.skip (*length);
        }
        else
        {
            auto status = *first;
            std::optional<juce::uint8> firstData;

            // A data byte where a status byte belongs reuses the previous status, and this byte
            // becomes the first data byte.
            if (status < 0x80)
            {
                firstData = status;
                status = runningStatus;
            }

            // System messages other than meta events are not read and end the parse.
            if (status < 0x80 || status >= 0xf0)
                return std::nullopt;

            runningStatus = status;
            // Status groups 0xc0 and 0xd0 carry one data byte; every other channel status carries
            // two.
            const auto dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
            event.bytes = { status };

            for (int i = 0; i < dataBytes; ++i)
            {
                const auto byte = (i == 0 && firstData) ? firstData : cursor.readByte();

                if (! byte)
                    return std::nullopt;

                event.bytes.push_back (*byte);
            }
        }

        events.push_back (std::move (event));
    }

    return events;
}
} // namespace

std::optional<ParsedMidiFile> parseMidiFile (const juce::MemoryBlock& data)
{
    ByteCursor cursor (static_cast<const juce::uint8*> (data.getData()), data.getSize());
    const auto header = cursor.readBigEndian (4);
    const auto headerLength = cursor.readBigEndian (4);
    const auto format = cursor.readBigEndian (2);
    const auto trackCount = cursor.readBigEndian (2);
    const auto division = cursor.readBigEndian (2);

    // Every header field must be present, with the expected tag and a header length of exactly 6.
    if (! header || *header != 0x4d546864 || ! headerLength || *headerLength != 6 || ! format || ! trackCount || ! division)
        return std::nullopt;

    ParsedMidiFile file;
    file.format = (int) *format;
    file.division = (int) *division;

    for (juce::uint32 i = 0; i < *trackCount; ++i)
    {
        const auto chunk = cursor.readBigEndian (4);
        const auto length = cursor.readBigEndian (4);

        // Each track must be a track chunk whose stated length fits in what remains.
        if (! chunk || *chunk != 0x4d54726b || ! length || ! cursor.has (*length))
            return std::nullopt;

        auto events = parseTrack (cursor.current(), *length);

        if (! events)
            return std::nullopt;

        // The body bytes are copied before skip moves the cursor past them.
        file.rawTracks.emplace_back (cursor.current(), cursor.current() + *length);
        file.tracks.push_back (std::move (*events));
        cursor.skip (*length);
    }

    // Bytes left after the last counted track make the file malformed.
    if (! cursor.atEnd())
        return std::nullopt;

    return file;
}

// Google Test calls this to print events, so failures show the tick and the bytes in hex.
void PrintTo (const ParsedMidiEvent& event, std::ostream* os)
{
    *os << "@" << event.tick << ":";

    for (auto b : event.bytes)
        *os << " " << juce::String::toHexString ((int) b).toStdString();
}

std::vector<juce::uint8> bytesOf (std::initializer_list<int> values)
{
    std::vector<juce::uint8> bytes;

    for (auto v : values)
        bytes.push_back ((juce::uint8) v);

    return bytes;
}

ParsedMidiEvent tempoAt (juce::int64 tick, int microsecondsPerQuarter)
{
    // The tempo is split into three bytes, most significant first; for example, 500000 gives 07 a1
    // 20.
    return { tick, bytesOf ({ 0xff, 0x51, 0x03, (microsecondsPerQuarter >> 16) & 0xff, (microsecondsPerQuarter >> 8) & 0xff,
                              microsecondsPerQuarter & 0xff }) };
}

ParsedMidiEvent timeSignatureAt (juce::int64 tick, int numerator, int denominatorPower)
{
    return { tick, bytesOf ({ 0xff, 0x58, 0x04, numerator, denominatorPower, 0x01, 0x60 }) };
}

ParsedMidiEvent keySignatureAt (juce::int64 tick, int sharpsOrFlats, int minor)
{
    // Masking keeps a negative count as a single two's-complement byte; for example, -3 gives fd.
    return { tick, bytesOf ({ 0xff, 0x59, 0x02, sharpsOrFlats & 0xff, minor }) };
}

ParsedMidiEvent endOfTrackAt (juce::int64 tick)
{
    return { tick, bytesOf ({ 0xff, 0x2f, 0x00 }) };
}
} // namespace testsupport
