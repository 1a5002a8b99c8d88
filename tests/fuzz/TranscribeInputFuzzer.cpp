// Feeds arbitrary bytes to the transcription tool as an input file: its chunk walker, the
// clean header it puts before the samples, the framework's readers, the tool's own FLAC
// and Ogg Vorbis readers and the mono read. What it opens must hold the frames it hands
// to the analysis, and reading them must end; a bounded number of frames at each end of
// them is read.

#include "AudioInput.h"
#include "LibFuzzerEntryPoints.h"

#include "analysis/algorithm/ReaderAnalysisCallbacks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Enough to cross the readers' steps and buffers at both ends; few enough for a fast run.
constexpr juce::int64 framesReadAtEachEnd = 1 << 14;

/** The input as a file that lives in memory and goes with the process, however it ends. */
class InputFile
{
public:
    void write (const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate (descriptor, 0) != 0 || ::pwrite (descriptor, data, size, 0) != (ssize_t) size)
            __builtin_trap();
    }

private:
    int descriptor = ::memfd_create ("input", MFD_CLOEXEC);

public:
    const juce::File file { "/proc/self/fd/" + juce::String (descriptor) };
};

/** The bytes a frame takes in a WAV or AIFF file, 0 for a compressed one. */
juce::uint64 uncompressedFrameBytes (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();
    const auto isUncompressed = name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
    return isUncompressed ? (juce::uint64) reader.numChannels * reader.bitsPerSample / 8 : 0;
}
} // namespace

// libvorbisfile loses what it gathered of a damaged Ogg file's headers, even after
// ov_clear() (ov_fopen() and ov_clear() alone leak so): its leak, not the tool's.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static InputFile input;
    static juce::AudioFormatManager formats;

    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();

    input.write (data, size);
    const auto opened = openAudioInput (input.file, "input", formats);

    if (opened.reader == nullptr)
        return 0;

    auto& reader = *opened.reader;

    if (opened.frames <= 0 || opened.frames > reader.lengthInSamples)
        __builtin_trap();

    // A WAV or AIFF holds every frame it gives.
    if (const auto frameBytes = uncompressedFrameBytes (reader); frameBytes > 0 && (juce::uint64) opened.frames > size / frameBytes)
        __builtin_trap();

    ReaderAnalysisCallbacks callbacks (reader);
    std::vector<float> mono;
    const auto head = std::min (opened.frames, framesReadAtEachEnd);
    const auto tail = std::min (opened.frames - head, framesReadAtEachEnd);

    callbacks.readMonoSamples (0, head, (int) reader.numChannels, mono);
    callbacks.readMonoSamples (opened.frames - tail, tail, (int) reader.numChannels, mono);
    return 0;
}
