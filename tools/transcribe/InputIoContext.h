#pragma once

#include "InputBytes.h"
#include "LibavPointers.h"
#include "HeaderSizes.h"

#include <vector>

/** An I/O context through which FFmpeg's demuxers read an input's bytes, with the mends
    of unknown lengths laid over them. The bytes must outlive it. */
class InputIoContext
{
public:
    InputIoContext (InputBytes& bytes, std::vector<HeaderMend> mends);

    /** Null when the libraries had no memory for it. */
    AVIOContext* get() const noexcept { return context.get(); }

private:
    static int read (void* opaque, std::uint8_t* destination, int count);
    static std::int64_t seek (void* opaque, std::int64_t offset, int whence);

    InputBytes& bytes;
    const std::vector<HeaderMend> mends;
    std::int64_t position = 0;
    libav::IoContext context;

    JUCE_DECLARE_NON_COPYABLE (InputIoContext)
};
