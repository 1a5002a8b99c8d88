#include "AudioInput.h"

#include "CleanHeaderStream.h"
#include "DecodedFlacFrames.h"

#include "analysis/algorithm/FormatReaderSamples.h"

#include <cmath>

namespace
{
// Silence in FLAC or Ogg Vorbis takes a few bytes per block of thousands of frames; no
// encoding gets near this many frames per byte of file.
constexpr juce::int64 maxCompressedFramesPerByte = 20000;

// Below this rate a file holds no note worth the name, and each byte of it would cost the
// analysis seconds of audio: a header of a few hertz turns kilobytes into hours.
constexpr double minSampleRate = 1000.0;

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

/** Why the reader cannot be analysed, or empty. */
juce::String findReaderProblem (const juce::AudioFormatReader& reader, const juce::String& name, juce::int64 fileBytes)
{
    if (const auto problem = findUnreadableFrameSize (reader); problem.isNotEmpty())
        return "cannot read " + name + ": " + problem;

    if (reader.lengthInSamples <= 0 || reader.numChannels == 0 || ! (reader.sampleRate > 0.0))
        return "no audio in " + name;

    if (reader.sampleRate < minSampleRate)
        return "cannot read " + name + ": its sample rate is " + juce::String (reader.sampleRate) + " Hz, below the "
             + juce::String (minSampleRate) + " Hz the tool reads";

    // A WAV or AIFF is cut to the frames it holds: only a compressed file can claim this much.
    if (reader.lengthInSamples / maxCompressedFramesPerByte > fileBytes)
        return name + " is damaged: its header claims " + seconds (reader.lengthInSamples, reader.sampleRate) + " of audio, more than "
             + juce::String (fileBytes) + " bytes can hold";

    return {};
}

juce::String describeCut (const juce::String& name, juce::int64 claimed, juce::int64 held, double rate)
{
    return "the header of " + name + " claims " + seconds (claimed, rate) + " of audio, the file holds " + seconds (held, rate)
         + ": analysing those";
}
} // namespace

AudioInput openAudioInput (const juce::File& file, const juce::String& name, juce::AudioFormatManager& formats)
{
    AudioInput input;
    const auto walk = [&file]
    {
        juce::FileInputStream in (file);
        return in.openedOk() ? walkChunks (in) : ChunkWalk {};
    }();

    if (walk.damage.isNotEmpty() || walk.unreadable.isNotEmpty())
    {
        input.problem = walk.damage.isNotEmpty() ? name + " is damaged: " + walk.damage : "cannot read " + name + ": " + walk.unreadable;
        return input;
    }

    const auto& layout = walk.layout;
    input.reader = layout.has_value() ? openCleanReader (file, *layout) : std::unique_ptr<juce::AudioFormatReader> (openByNameOrContent (file, formats));

    if (input.reader == nullptr)
    {
        input.problem = "cannot read " + name + ": not an audio file in a supported format (WAV, FLAC, AIFF, Ogg Vorbis)";
        return input;
    }

    input.problem = findReaderProblem (*input.reader, name, file.getSize());
    const auto rate = input.reader->sampleRate;
    input.frames = input.reader->lengthInSamples;

    if (input.problem.isEmpty() && input.reader->getFormatName() == juce::FlacAudioFormat().getFormatName())
    {
        // The framework's FLAC reader gives silence, and no error, for frames its stream lacks.
        if (const auto decoded = countDecodedFlacFrames (file); decoded.has_value() && *decoded < input.frames)
        {
            input.warning = describeCut (name, input.frames, *decoded, rate);
            input.frames = *decoded;
        }
    }

    // The analysis takes only more than half a second (compared as it does).
    if (input.problem.isEmpty() && ! ((double) input.frames > std::trunc (rate * 0.5)))
        input.problem = name + " is too short to analyse: " + seconds (input.frames, rate) + " of audio, more than 0.5 s is needed";

    if (input.problem.isNotEmpty())
    {
        input.reader.reset();
        input.warning.clear();
        return input;
    }

    if (! layout.has_value())
        return input;

    const auto chunkName = layout->form == UncompressedLayout::Form::wave ? "data" : "SSND";

    if (layout->claimsMoreThanHeld() && ! layout->lengthUnknown)
        input.warning = describeCut (name, *layout->claimedFrames, layout->framesHeld, rate);
    else if (layout->laterDataChunk.has_value())
        input.warning = name + " holds a second " + chunkName + " chunk at byte " + juce::String (*layout->laterDataChunk)
                      + ", which is ignored: analysing the first";
    else if (layout->laterFormatChunk.has_value())
        input.warning = name + " holds a second " + juce::String (layout->form == UncompressedLayout::Form::wave ? "fmt" : "COMM")
                      + " chunk at byte " + juce::String (*layout->laterFormatChunk) + " that disagrees with the first, which is ignored: analysing as the first says";
    else if (layout->form == UncompressedLayout::Form::wave && layout->unclaimedBytesFollow)
        input.warning = "the header of " + name + " claims " + seconds (input.frames, rate)
                      + " of audio, but more data follows it in the file: analysing " + seconds (input.frames, rate);

    return input;
}
