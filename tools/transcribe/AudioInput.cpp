#include "AudioInput.h"

#include "ChainedOggReader.h"
#include "CleanHeaderStream.h"
#include "PlacedFlacReader.h"
#include "UncompressedLayout.h"

#include "analysis/audiofile/FormatReaderSamples.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

/** The tool's own reader of a FLAC or Ogg Vorbis file, whatever its name; null for any
    other file. The framework's readers of those formats are never used: they read past
    their buffers on damaged streams. */
std::unique_ptr<juce::AudioFormatReader> openCompressed (const juce::File& file)
{
    if (auto flac = PlacedFlacReader::open (file))
        return flac;

    return ChainedOggReader::open (file);
}

/** Why a file the readers did not open is refused: a FLAC or Ogg stream by its magic
    number is damaged, anything else is not audio the tool reads. */
juce::String describeUnopened (const juce::File& file, const juce::String& name)
{
    char magic[4] {};
    juce::FileInputStream in (file);

    if (in.openedOk() && in.read (magic, 4) == 4)
        for (const auto& [id, format] : { std::pair { "fLaC", "FLAC" }, std::pair { "OggS", "Ogg" } })
            if (std::equal (magic, magic + 4, id))
                return name + " is damaged: its " + format + " stream cannot be decoded";

    return "cannot read " + name + ": not an audio file in a supported format (WAV, FLAC, AIFF, Ogg Vorbis)";
}

juce::String describeImpossibleClaim (const juce::String& name, juce::int64 claimed, double rate, juce::int64 fileBytes)
{
    if (claimed / maxCompressedFramesPerByte <= fileBytes)
        return {};

    return name + " is damaged: its header claims " + seconds (claimed, rate) + " of audio, more than " + juce::String (fileBytes)
         + " bytes can hold";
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
    return describeImpossibleClaim (name, reader.lengthInSamples, reader.sampleRate, fileBytes);
}

juce::String describeCut (const juce::String& name, juce::int64 claimed, juce::int64 held, double rate)
{
    return "the header of " + name + " claims " + seconds (claimed, rate) + " of audio, the file holds " + seconds (held, rate)
         + ": analysing those";
}

/** A FLAC or Ogg Vorbis stream's damage, or a length claimed that its frames do not
    hold, or empty. */
juce::String describeCompressedStream (const juce::AudioFormatReader& reader, const juce::String& name)
{
    const auto rate = reader.sampleRate;
    const auto held = reader.lengthInSamples;

    if (const auto* flac = dynamic_cast<const PlacedFlacReader*> (&reader))
    {
        if (const auto& damaged = flac->getDamagedFrames(); damaged.has_value())
            return name + " is damaged from " + seconds (damaged->getStart(), rate) + " to " + seconds (damaged->getEnd(), rate)
                 + ": analysing that span as silence and the rest at its times";

        if (flac->getClaimedFrames() > held)
            return describeCut (name, flac->getClaimedFrames(), held, rate);
    }

    if (const auto* ogg = dynamic_cast<const ChainedOggReader*> (&reader); ogg != nullptr && ogg->getClaimedFrames() > held)
        return describeCut (name, ogg->getClaimedFrames(), held, rate);

    return {};
}
} // namespace

AudioInput openAudioInput (const juce::File& file, const juce::String& name)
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
    input.reader = layout.has_value() ? openCleanReader (file, *layout) : openCompressed (file);

    if (input.reader == nullptr)
    {
        input.problem = describeUnopened (file, name);
        return input;
    }

    input.problem = findReaderProblem (*input.reader, name, file.getSize());
    const auto rate = input.reader->sampleRate;
    input.frames = input.reader->lengthInSamples;

    if (const auto* flac = dynamic_cast<const PlacedFlacReader*> (input.reader.get()); flac != nullptr && input.problem.isEmpty())
        input.problem = describeImpossibleClaim (name, flac->getClaimedFrames(), rate, file.getSize());

    if (input.problem.isEmpty())
        input.warning = describeCompressedStream (*input.reader, name);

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
