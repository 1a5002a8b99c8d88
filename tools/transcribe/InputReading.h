#pragma once

#include "InputBytes.h"
#include "HeaderSizes.h"
#include "InputIoContext.h"
#include "OpenedAudioStream.h"
#include "PlacedAudio.h"

#include <optional>

/** The longest audio the tool analyses, gaps included. */
constexpr double longestInputSeconds = 3 * 3600.0;

/** One reading of an input through FFmpeg's libraries, from its start: the I/O context
    over its bytes (with unknown lengths mended), the opened stream and its placed audio.
    The bytes must outlive it. */
class InputReading
{
public:
    InputReading (InputBytes& bytes, const juce::String& name);

    /** Why the input could not be opened, or empty. */
    const juce::String& getProblem() const noexcept { return opened.problem; }

    /** The audio, when the input was opened. */
    PlacedAudio* getAudio() noexcept { return audio.has_value() ? &*audio : nullptr; }

    const OpenedAudioStream& getStream() const noexcept { return opened; }

    /** The bytes that remain to be read after the header. */
    std::int64_t getBytesAfterHeader() const;

    /** The bytes of samples a plain WAV's header claims, which FFmpeg keeps to itself. */
    std::optional<std::int64_t> getWaveDataBytes() const noexcept { return sizes.waveDataBytes; }

    /** Where a WAV's second data chunk, which is not read, starts. */
    std::optional<std::int64_t> getLaterDataChunk() const noexcept { return sizes.laterDataChunk; }

private:
    InputBytes& bytes;
    const HeaderSizes sizes;
    InputIoContext io;
    OpenedAudioStream opened;
    std::optional<PlacedAudio> audio;

    JUCE_DECLARE_NON_COPYABLE (InputReading)
};
