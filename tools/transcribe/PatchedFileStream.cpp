/*
 * Reads pass through to the file, then each patch byte whose offset falls inside the block just
 * read is overwritten, lowest byte first.
 */
#include "PatchedFileStream.h"

int PatchedFileStream::read (void* destination, int maxBytes)
{
    const auto start = in.getPosition();
    const auto count = in.read (destination, maxBytes);
    auto* bytes = static_cast<char*> (destination);

    for (const auto& patch : patches)
        for (int i = 0; i < 4; ++i)
            if (const auto at = patch.offset + i - start; at >= 0 && at < count)
                bytes[at] = (char) ((patch.value >> (8 * i)) & 0xff);

    return count;
}
