#include "AudioInput.h"

#include "UncompressedLayout.h"

#include <algorithm>
#include <vector>

namespace
{
/** A file read with some 4-byte little-endian fields replaced, so that the framework's
    WAV reader sees the lengths the file really holds. The file itself is not changed. */
class PatchedFileStream : public juce::InputStream
{
public:
    struct Patch
    {
        juce::int64 offset;
        juce::uint32 value;
    };

    PatchedFileStream (const juce::File& file, std::vector<Patch> patchesToApply)
        : in (file), patches (std::move (patchesToApply))
    {
    }

    bool openedOk() const { return in.openedOk(); }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

    int read (void* destination, int maxBytes) override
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

private:
    juce::FileInputStream in;
    std::vector<Patch> patches;
};

juce::String seconds (juce::int64 frames, double rate)
{
    return juce::String ((double) frames / rate, 2) + " s";
}

juce::AudioFormatReader* openByNameOrContent (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (auto* reader = formats.createReaderFor (file))
        return reader;

    // A valid file named .wave or without an extension: every format tries its content.
    if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
        return formats.createReaderFor (file.createInputStream());

    return nullptr;
}
} // namespace

AudioInput openAudioInput (const juce::File& file, juce::AudioFormatManager& formats)
{
    AudioInput input;
    const auto name = file.getFullPathName();
    const auto layout = readUncompressedLayout (file);
    const auto claimsTooMuch = layout.has_value() && layout->claimedDataBytes.has_value() && *layout->claimedDataBytes > layout->bytesToEndOfFile;
    const auto lengthUnknown = layout.has_value() && (layout->formSizeUnknown || ! layout->claimedDataBytes.has_value());

    if (layout.has_value() && layout->isWav && layout->bytesPerFrame > 0 && (claimsTooMuch || lengthUnknown)
        && layout->bytesToEndOfFile < 0xffffffffLL)
    {
        // The framework reads a RIFF size of 0 as no chunks and a data size of 0 as no audio.
        const auto dataBytes = claimsTooMuch || ! layout->claimedDataBytes.has_value() ? layout->framesHeld() * layout->bytesPerFrame
                                                                                        : *layout->claimedDataBytes;
        auto stream = std::make_unique<PatchedFileStream> (
            file, std::vector<PatchedFileStream::Patch> { { layout->formSizeOffset, (juce::uint32) std::min<juce::int64> (file.getSize() - 8, 0xfffffffeLL) },
                                                          { layout->dataSizeOffset, (juce::uint32) dataBytes } });

        if (stream->openedOk())
            input.reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    }
    else
    {
        input.reader.reset (openByNameOrContent (file, formats));
    }

    if (input.reader == nullptr)
    {
        input.problem = layout.has_value() && layout->isWav && layout->isFloat && layout->bitsPerSample == 64
                          ? "cannot read " + name + ": 64-bit float WAV is not supported (32-bit float is)"
                          : "cannot read " + name + ": not an audio file in a supported format (WAV, FLAC, AIFF, Ogg Vorbis)";
        return input;
    }

    input.frames = input.reader->lengthInSamples;

    if (! layout.has_value() || layout->bytesPerFrame <= 0)
        return input;

    const auto rate = input.reader->sampleRate;

    if (claimsTooMuch)
    {
        input.frames = std::min (input.frames, layout->framesHeld());

        if (! lengthUnknown)
            input.warning = "the header of " + name + " claims " + seconds (*layout->claimedDataBytes / layout->bytesPerFrame, rate)
                          + " of audio, the file holds " + seconds (layout->framesHeld(), rate) + ": analysing those";
    }
    else if (layout->isWav && layout->unclaimedBytesFollow)
    {
        input.warning = "the header of " + name + " claims " + seconds (input.frames, rate)
                      + " of audio, but more data follows it in the file: analysing " + seconds (input.frames, rate);
    }

    return input;
}
