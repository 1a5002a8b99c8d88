#pragma once

#include "InputBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/** Four bytes of a header read as other bytes. */
struct HeaderMend
{
    std::int64_t offset = 0;
    std::array<std::uint8_t, 4> bytes {};
};

/** The sizes of a WAV or AIFF header that FFmpeg's demuxers do not take as the file says. */
struct HeaderSizes
{
    /** A WAV or AIFF written into a pipe cannot go back to fill in its sizes: its writer
        leaves 0, all ones or, sox, a marker of its own (a WAV's data size 0x7ffff000, an
        AIFF's samples 0x7f000000 bytes). Mended, those sizes say what the input holds
        once it is read to its end: the form's size, the sample chunk's size and an AIFF's
        frame count. FFmpeg's demuxers would refuse such an AIFF, and take sox's markers
        as a length claimed. A size is mended only where the writer of a pipe left one: in
        the sample chunk, or in a form whose sample chunk says "unknown" too. */
    std::vector<HeaderMend> mends;

    /** The bytes of samples a plain WAV's data chunk claims, which FFmpeg keeps to itself. */
    std::optional<std::int64_t> waveDataBytes;

    /** Where a WAV's second data chunk starts: FFmpeg would read the last one, the mends
        hide every one after the first. */
    std::optional<std::int64_t> laterDataChunk;
};

/** The input's header sizes; none for an input other than WAV or AIFF. */
HeaderSizes readHeaderSizes (InputBytes& input);
