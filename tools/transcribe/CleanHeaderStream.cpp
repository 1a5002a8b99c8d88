/*
 * Shows a header made in memory followed by a window of a file's bytes, as if the two were one
 * file. The position runs over the header first and then over the sample bytes. read serves the
 * header from memory and then seeks the file to samplesStart plus how far the position is past the
 * header. openCleanReader builds this stream from a layout and passes it to JUCE's WAV or AIFF
 * reader, which takes ownership of it.
 */
#include "CleanHeaderStream.h"

#include <algorithm>

CleanHeaderStream::CleanHeaderStream (const juce::File& file, juce::MemoryBlock headerToRead, juce::int64 start, juce::int64 bytes)
    : in (file), header (std::move (headerToRead)), samplesStart (start), sampleBytes (bytes)
{
}

bool CleanHeaderStream::setPosition (juce::int64 newPosition)
{
    // Positions outside the stream are clamped instead of refused, so this always succeeds.
    position = juce::jlimit<juce::int64> (0, getTotalLength(), newPosition);
    return true;
}

int CleanHeaderStream::read (void* destination, int maxBytes)
{
    auto* bytes = static_cast<char*> (destination);
    const auto headerSize = (juce::int64) header.getSize();
    auto done = 0;

    if (position < headerSize && maxBytes > 0)
    {
        const auto count = (int) std::min<juce::int64> (maxBytes, headerSize - position);
        std::copy_n (static_cast<const char*> (header.getData()) + position, count, bytes);
        position += count;
        done = count;
    }

    // For example, with a 44-byte header, position 40 and maxBytes 100, 4 bytes come from the
    // header and the next 96 come from the file at samplesStart.
    const auto wanted = (int) std::min<juce::int64> (maxBytes - done, getTotalLength() - position);

    if (wanted > 0 && in.setPosition (samplesStart + position - headerSize))
    {
        const auto got = std::max (0, in.read (bytes + done, wanted));
        position += got;
        done += got;
    }

    return done;
}

std::unique_ptr<juce::AudioFormatReader> openCleanReader (const juce::File& file, const UncompressedLayout& layout)
{
    auto stream = std::make_unique<CleanHeaderStream> (file, layout.makeCleanHeader(), layout.dataStart,
                                                       layout.framesToRead() * layout.bytesPerFrame());

    if (! stream->openedOk())
        return {};

    // true hands ownership of the stream to the reader.
    if (layout.form == UncompressedLayout::Form::wave)
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    return std::unique_ptr<juce::AudioFormatReader> (juce::AiffAudioFormat().createReaderFor (stream.release(), true));
}
