/*
 * Opens an input through a mended I/O context over its bytes, and places its audio only when the
 * opening succeeds.
 */
#include "InputReading.h"

InputReading::InputReading (InputBytes& inputBytes, const juce::String& name)
    : bytes (inputBytes), sizes (readHeaderSizes (inputBytes)), io (inputBytes, sizes.mends)
{
    if (io.get() == nullptr)
    {
        opened.problem = "not enough memory to read " + name;
        return;
    }

    opened = openAudioStream (*io.get(), name);

    if (opened.problem.isEmpty())
        audio.emplace (opened, name, longestInputSeconds);
}

std::int64_t InputReading::getBytesAfterHeader() const
{
    // avio_tell gives where the opening stopped reading; the result is zero when the input was
    // never opened.
    return opened.format != nullptr ? bytes.getSize() - avio_tell (opened.format->pb) : 0;
}
