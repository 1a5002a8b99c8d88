/*
 * Keeps decoded samples as raw floats in a private temporary file and counts them. Reads find a
 * sample by its index times the size of a float.
 */
#include "DecodedAudio.h"

#include "SystemError.h"

#include <algorithm>

juce::String DecodedAudio::append (const float* samples, int count)
{
    // The folder is looked up only when a message needs it.
    const auto folder = [] { return PrivateTemporaryFile::getFolder().getFullPathName(); };

    if (! file.isOpen())
        return "no temporary file to keep its decoded audio in, in " + folder() + " (TMPDIR): " + describeSystemError (file.getErrorNumber());

    if (! file.append (samples, sizeof (float) * (std::size_t) std::max (0, count)))
        return "no room to keep its decoded audio in " + folder() + " (TMPDIR): " + describeSystemError (file.getErrorNumber());

    // A negative count adds nothing, just as it writes nothing.
    numSamples += std::max (0, count);
    return {};
}

bool DecodedAudio::read (std::int64_t position, float* destination, int count) const
{
    const auto wanted = (std::size_t) std::max (0, count);
    const auto got = file.readAt (position * (std::int64_t) sizeof (float), destination, sizeof (float) * wanted);

    // A negative result means the system failed. A short read is not a failure.
    if (got < 0)
        return false;

    const auto whole = (std::size_t) got / sizeof (float);
    // A partial float at the end is dropped, and it and everything after it read as 0.
    std::fill (destination + whole, destination + wanted, 0.0f);
    return true;
}
