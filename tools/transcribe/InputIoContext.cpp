/*
 * Lets FFmpeg read an InputBytes through an AVIOContext whose read and seek callbacks share one
 * position, patching the header mends into every read.
 */
#include "InputIoContext.h"

#include <algorithm>

namespace
{
constexpr int bufferBytes = 1 << 16;
} // namespace

InputIoContext::InputIoContext (InputBytes& bytesToRead, std::vector<HeaderMend> headerMends)
    : bytes (bytesToRead), mends (std::move (headerMends))
{
    // The 64 KiB buffer is freed here only when the context, which would otherwise own it, could
    // not be made.
    if (auto* buffer = static_cast<unsigned char*> (av_malloc (bufferBytes)))
    {
        context.reset (avio_alloc_context (buffer, bufferBytes, 0, this, &InputIoContext::read, nullptr, &InputIoContext::seek));

        if (context == nullptr)
            av_free (buffer);
    }
}

int InputIoContext::read (void* opaque, std::uint8_t* destination, int count)
{
    auto& self = *static_cast<InputIoContext*> (opaque);
    const auto got = self.bytes.readAt (self.position, destination, count);

    // FFmpeg expects an error code on failure and AVERROR_EOF, not 0, at the end.
    if (got < 0)
        return AVERROR (EIO);

    if (got == 0)
        return AVERROR_EOF;

    // Each mend byte lands wherever its offset falls inside this read: for a mend at offset 4 and
    // a 12-byte read at position 6, its last two bytes go to destination 0 and 1.
    for (const auto& mend : self.mends)
        for (size_t i = 0; i < mend.bytes.size(); ++i)
            if (const auto at = mend.offset + (std::int64_t) i - self.position; at >= 0 && at < got)
                destination[at] = mend.bytes[i];

    self.position += got;
    return got;
}

std::int64_t InputIoContext::seek (void* opaque, std::int64_t offset, int whence)
{
    auto& self = *static_cast<InputIoContext*> (opaque);
    const auto size = self.bytes.getSize();

    // The force flag is masked off, and AVSEEK_SIZE reports the size without moving the position.
    switch (whence & ~AVSEEK_FORCE)
    {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self.position;
            break;
        case SEEK_END:
            offset += size;
            break;
        default:
            return AVERROR (EINVAL);
    }

    // A position past the end is accepted, and the next read then reports end of file.
    if (offset < 0)
        return AVERROR (EINVAL);

    self.position = offset;
    return offset;
}
