#include "AudioInput.h"

#include "PatchedFileStream.h"
#include "UncompressedLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Silence in FLAC or Ogg Vorbis takes a few bytes per block of thousands of frames; no
// encoding gets near this many frames per byte of file.
constexpr juce::int64 maxCompressedFramesPerByte = 20000;

juce::String seconds (juce::int64 frames, double rate)
{
    return juce::String ((double) frames / rate, 2) + " s";
}

/** Why the frames to analyse cannot be analysed, or empty. */
juce::String findLengthProblem (const juce::File& file, const juce::AudioFormatReader& reader, juce::int64 frames)
{
    const auto name = file.getFullPathName();
    const auto fileBytes = file.getSize();

    if (reader.lengthInSamples <= 0 || reader.numChannels == 0 || ! (reader.sampleRate > 0.0))
        return "no audio in " + name;

    // A WAV or AIFF is cut to the frames it holds: only a compressed file can claim this much.
    if (frames / maxCompressedFramesPerByte > fileBytes)
        return name + " is damaged: its header claims " + seconds (frames, reader.sampleRate) + " of audio, more than "
             + juce::String (fileBytes) + " bytes can hold";

    // The analysis takes only more than half a second (compared as it does).
    if (! ((double) frames > std::trunc (reader.sampleRate * 0.5)))
        return name + " is too short to analyse: " + seconds (frames, reader.sampleRate) + " of audio, more than 0.5 s is needed";

    return {};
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
    const auto knownLayout = layout.has_value() && layout->bytesPerFrame > 0;

    // The WAV reader was given the frames held; an AIFF reader takes its length from the
    // header's frame count, which can claim more too.
    const auto claimedFrames = knownLayout && claimsTooMuch ? *layout->claimedDataBytes / layout->bytesPerFrame : input.frames;
    const auto cut = knownLayout && claimedFrames > layout->framesHeld();

    if (cut)
        input.frames = std::min (input.frames, layout->framesHeld());

    input.problem = findLengthProblem (file, *input.reader, input.frames);

    if (input.problem.isNotEmpty())
    {
        input.reader.reset();
        return input;
    }

    const auto rate = input.reader->sampleRate;

    if (cut && ! lengthUnknown)
        input.warning = "the header of " + name + " claims " + seconds (claimedFrames, rate) + " of audio, the file holds "
                      + seconds (layout->framesHeld(), rate) + ": analysing those";
    else if (knownLayout && layout->isWav && layout->unclaimedBytesFollow)
        input.warning = "the header of " + name + " claims " + seconds (input.frames, rate)
                      + " of audio, but more data follows it in the file: analysing " + seconds (input.frames, rate);

    return input;
}
