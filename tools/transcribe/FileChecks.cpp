#include "FileChecks.h"

#include "FileIdentity.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
// Silence in FLAC or Ogg Vorbis takes a few bytes per block of thousands of frames; no
// encoding gets near this many frames per byte of file.
constexpr juce::int64 maxCompressedFramesPerByte = 20000;

juce::String seconds (double value)
{
    return juce::String (value, 2) + " s";
}

} // namespace

juce::String findAudioInputProblem (const juce::File& input, const juce::AudioFormatReader& reader, juce::int64 frames)
{
    const auto name = input.getFullPathName();
    const auto fileBytes = input.getSize();
    const auto claimed = reader.lengthInSamples;

    // A WAV or AIFF that claims more than it holds was already cut to what it holds.
    if (claimed / maxCompressedFramesPerByte > fileBytes)
        return name + " is damaged: its header claims " + seconds ((double) claimed / reader.sampleRate) + " of audio, more than "
             + juce::String (fileBytes) + " bytes can hold";

    // The analysis takes only more than half a second (compared as it does).
    if (! ((double) frames > std::trunc (reader.sampleRate * 0.5)))
        return name + " is too short to analyse: " + seconds ((double) frames / reader.sampleRate) + " of audio, more than 0.5 s is needed";

    return {};
}

juce::String findOutputProblem (const juce::File& output)
{
    const auto name = output.getFullPathName();

    if (output.isDirectory())
        return "cannot write " + name + ": it is a folder";

    const auto writeAccessProblem = [&name] (const juce::File& file) -> juce::String
    {
        if (::access (file.getFullPathName().toRawUTF8(), W_OK) == 0)
            return {};

        return "cannot write " + name + ": " + juce::String (std::strerror (errno)).toLowerCase();
    };

    // A device or a FIFO is written into: its folder is not written.
    if (isSpecialFile (output))
        return writeAccessProblem (output);

    const auto target = resolveLinks (output);
    const auto folder = target.getParentDirectory();

    if (folder.existsAsFile())
        return "cannot write " + name + ": " + folder.getFullPathName() + " is not a folder";

    if (! folder.isDirectory())
        return "cannot write " + name + ": the folder " + folder.getFullPathName() + " does not exist";

    if (const auto problem = writeAccessProblem (folder); problem.isNotEmpty())
        return problem;

    return target.exists() ? writeAccessProblem (target) : juce::String();
}
