// Feeds arbitrary bytes to the transcription tool as an input file: its chunk walker, the
// clean header it puts before the samples, the framework's readers, the tool's own FLAC
// and Ogg Vorbis readers and the mono read. What it opens must hold the frames it hands
// to the analysis, and reading them must end; a bounded number of frames at each end of
// them is read.
//
// The tool refuses files of half a second or less and rates below 1000 Hz, so the inputs
// it analyses hold few bytes a frame; the walked layout is also read below those refusals,
// where a small input reaches frames of thousands of bytes, and is checked against the
// frame size the framework's reader really steps by.

#include "AudioInput.h"
#include "CleanHeaderStream.h"
#include "LibFuzzerEntryPoints.h"

#include "analysis/audiofile/FormatReaderSamples.h"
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

/** Reads a bounded number of frames at each end of the first `frames`, mixed to mono. */
void readBothEnds (juce::AudioFormatReader& reader, juce::int64 frames)
{
    ReaderAnalysisCallbacks callbacks (reader);
    std::vector<float> mono;
    const auto head = std::min (frames, framesReadAtEachEnd);
    const auto tail = std::min (frames - head, framesReadAtEachEnd);

    callbacks.readMonoSamples (0, head, (int) reader.numChannels, mono);
    callbacks.readMonoSamples (frames - tail, tail, (int) reader.numChannels, mono);
}

/** The walked layout read as the tool reads it, without the refusals of short and slow
    files: the framework's reader must take it as checked, and step by its frames. */
void readWalkedLayout (const juce::File& file)
{
    const auto walk = [&file]
    {
        juce::FileInputStream in (file);
        return walkChunks (in);
    }();

    if (! walk.layout.has_value())
        return;

    const auto& layout = *walk.layout;
    const auto reader = openCleanReader (file, layout);

    // The sample rate is the framework's to judge: a COMM chunk's may be no number.
    if (reader == nullptr)
        return;

    if (reader->lengthInSamples != layout.framesToRead() || findUnreadableFrameSize (*reader).isNotEmpty()
        || (int) reader->numChannels != layout.channels || (int) reader->bitsPerSample != layout.bitsPerSample)
        __builtin_trap();

    if (layout.framesToRead() == 0)
        return;

    // The last frame read ends the reader's stream exactly only when the reader steps by
    // the frame size checked. A reader whose frame is larger than it copies in one step
    // never returns from this read: the run's timeout finds it.
    std::vector<float> frame (reader->numChannels);
    std::vector<float*> channels;

    for (auto& sample : frame)
        channels.push_back (&sample);

    if (! readFormatReaderSamples (*reader, layout.framesToRead() - 1, 1, channels.data())
        || reader->input->getPosition() != reader->input->getTotalLength())
        __builtin_trap();

    readBothEnds (*reader, layout.framesToRead());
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
    input.write (data, size);
    readWalkedLayout (input.file);

    const auto opened = openAudioInput (input.file, "input");

    if (opened.reader == nullptr)
        return 0;

    if (opened.frames <= 0 || opened.frames > opened.reader->lengthInSamples)
        __builtin_trap();

    readBothEnds (*opened.reader, opened.frames);
    return 0;
}
