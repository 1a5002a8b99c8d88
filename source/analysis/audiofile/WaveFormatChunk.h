#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The WAV format tags of the samples the framework's reader decodes.
constexpr int wavFormatPcm = 1;
constexpr int wavFormatFloat = 3;

// 16 bytes of a plain fmt chunk are read, and 40 of an extensible one.
constexpr juce::uint32 wavFormatMinBytes = 16, wavFormatMaxBytes = 40;

// RF64's ds64 chunk: RIFF size, data size and sample count (64 bits each), table length.
constexpr juce::uint32 ds64Bytes = 28;

/** The fields of a WAV fmt chunk that say how its samples are stored, as the file gives them. */
struct WaveFormatFields
{
    int tag = 0; // an extensible chunk's taken from its sub-format; -1 for a sub-format of no tag
    int channels = 0;
    juce::int32 sampleRate = 0;
    int bitsPerSample = 0;

    bool isFloat() const { return tag == wavFormatFloat; }
};

/** Reads the fields of a fmt chunk from its first bytes, at least wavFormatMinBytes of them;
    an extensible chunk's sub-format only when wavFormatMaxBytes are given. */
WaveFormatFields readWaveFormatFields (const juce::uint8* fields, juce::uint32 size);

/** The fmt chunk of a RIFF or RF64 WAV file whose fields the framework's WAV reader keeps:
    it walks the chunks as that reader does and takes the last one it meets. Nothing for
    another kind of file, or when that chunk's fields run past the end of the file.
    Asked because over 64 bits a sample the reader makes up a sample size and a frame of
    its own from the byte rate, which the reader cannot be asked for. */
std::optional<WaveFormatFields> findWaveFormatOfReader (juce::InputStream& file);
