#include "analysis/algorithm/WaveFormatChunk.h"

#include <algorithm>

namespace
{
constexpr int wavFormatExtensible = 0xfffe;

// The tail of the extensible sub-format GUIDs whose first two bytes are a format tag.
constexpr juce::uint8 formatGuidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
// Ambisonic (AMBISONIC_B_FORMAT) PCM, which the framework's reader reads as PCM.
constexpr juce::uint8 ambisonicPcmGuid[16] = { 1, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

int formatTag (const juce::uint8* fields, juce::uint32 size)
{
    const auto tag = (int) juce::ByteOrder::littleEndianShort (fields);

    if (tag != wavFormatExtensible)
        return tag;

    const auto* guid = fields + 24;

    if (size < wavFormatMaxBytes)
        return -1;

    if (std::equal (guid, guid + 16, ambisonicPcmGuid))
        return wavFormatPcm;

    return std::equal (guid + 2, guid + 16, formatGuidTail) ? (int) juce::ByteOrder::littleEndianShort (guid) : -1;
}
} // namespace

WaveFormatFields readWaveFormatFields (const juce::uint8* fields, juce::uint32 size)
{
    WaveFormatFields format;
    format.tag = formatTag (fields, size);
    format.channels = juce::ByteOrder::littleEndianShort (fields + 2);
    format.sampleRate = (juce::int32) juce::ByteOrder::littleEndianInt (fields + 4);
    format.bitsPerSample = juce::ByteOrder::littleEndianShort (fields + 14);
    return format;
}
