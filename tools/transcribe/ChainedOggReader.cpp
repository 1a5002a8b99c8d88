/*
 * Decodes an Ogg Vorbis file through libvorbisfile, whose callbacks read the juce::FileInputStream
 * the reader owns. open builds the reader and runs measureLinks, which notes each link's channels
 * and rate, picks the reader's format, decodes the whole file once to count each link's frames,
 * and then calls restart to seek back and build the resamplers. After that, each decodeMore call
 * takes one decoding step. It moves to a new link through finishLinkUpTo, which pads the
 * unfinished links with silence, and passes the frames to append, which mixes and resamples them
 * when needed. currentLink, producedInLink and the base class's ready buffer keep these steps in
 * agreement.
 */
#include "ChainedOggReader.h"

#include "analysis/algorithm/MonoResampler.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Frames asked of the decoder a step: it gives at most one packet's worth anyway.
constexpr int framesPerDecode = 4096;

// The opaque source of every callback is the reader's file stream, which measureLinks hands to
// ov_open_callbacks as a juce::InputStream pointer.
juce::InputStream& streamOf (void* source)
{
    return *static_cast<juce::InputStream*> (source);
}

size_t readFromStream (void* buffer, size_t size, size_t count, void* source)
{
    // Works like fread: it returns whole items. A zero item size returns at once, because the
    // result is divided by it.
    if (size == 0)
        return 0;

    // juce::InputStream::read takes an int, so very large requests are capped. A negative result
    // from read counts as nothing read.
    const auto wanted = (int) std::min<size_t> (size * count, (size_t) std::numeric_limits<int>::max());
    return (size_t) std::max (0, streamOf (source).read (buffer, wanted)) / size;
}

int seekInStream (void* source, ogg_int64_t offset, int whence)
{
    auto& stream = streamOf (source);
    // Works like fseek: SEEK_SET counts from 0, and the result is 0 on success, -1 on failure.
    const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? stream.getTotalLength() : 0;
    return stream.setPosition (base + offset) ? 0 : -1;
}

long tellStream (void* source)
{
    return (long) streamOf (source).getPosition();
}

// The stream belongs to the reader, which closes it after the decoder.
int keepStreamOpen (void*)
{
    return 0;
}

/** Frames of one link at the reader's rate. */
juce::int64 atRate (juce::int64 frames, double linkRate, double rate)
{
    // Equal rates pass unchanged, so no rounding is applied. For example, 22050 frames of a 22050
    // Hz link in a 44100 Hz reader become 44100.
    return linkRate == rate ? frames : (juce::int64) std::llround ((double) frames * rate / linkRate);
}
} // namespace

std::unique_ptr<ChainedOggReader> ChainedOggReader::open (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return nullptr;

    // The constructor is private, so the reader is made with new. A file whose links cannot be
    // measured or rewound gives nullptr.
    std::unique_ptr<ChainedOggReader> reader (new ChainedOggReader (std::move (stream)));
    return reader->measureLinks() ? std::move (reader) : nullptr;
}

ChainedOggReader::ChainedOggReader (std::unique_ptr<juce::FileInputStream> stream)
    : DecodingReader (nullptr, "Ogg-Vorbis file"), file (std::move (stream))
{
    // Samples reach the base class as 32-bit floats whatever the file's own format.
    usesFloatingPointData = true;
    bitsPerSample = 32;
}

ChainedOggReader::~ChainedOggReader()
{
    // vorbis is set only after a successful open. The file stream is a member, so it is destroyed
    // after this body runs, which means after the decoder.
    if (vorbis != nullptr)
        ov_clear (vorbis.get());
}

bool ChainedOggReader::measureLinks()
{
    auto decoder = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks { readFromStream, seekInStream, keepStreamOpen, tellStream };

    // A failed open leaves nothing to clear.
    if (ov_open_callbacks (static_cast<juce::InputStream*> (file.get()), decoder.get(), nullptr, 0, callbacks) != 0)
        return false;

    // From here on the destructor clears the decoder, including on every failed return below.
    vorbis = std::move (decoder);
    const auto count = ov_streams (vorbis.get());

    for (long i = 0; i < count; ++i)
    {
        const auto* info = ov_info (vorbis.get(), (int) i);

        // One unreadable link refuses the whole file.
        if (info == nullptr || info->channels <= 0 || info->rate <= 0)
            return false;

        links.push_back ({ info->channels, (double) info->rate, 0, 0, nullptr });
    }

    if (links.empty())
        return false;

    for (const auto& link : links)
    {
        // Any difference in channels or rate between links switches every link to mono. For
        // example, 44100 Hz stereo followed by 22050 Hz mono gives one channel at 44100 Hz.
        mixesToMono = mixesToMono || link.channels != links.front().channels || link.rate != links.front().rate;
        sampleRate = std::max (sampleRate, link.rate);
    }

    numChannels = mixesToMono ? 1u : (unsigned int) links.front().channels;

    // The granule positions may claim anything: the frames are counted as decoded.
    std::vector<juce::int64> decoded (links.size(), 0);

    for (;;)
    {
        float** pcm = nullptr;
        int link = 0;
        const auto got = ov_read_float (vorbis.get(), &pcm, framesPerDecode, &link);

        // A hole is skipped, not treated as the end, so the count goes on as decodeMore will.
        if (got == OV_HOLE)
            continue;

        // An end, an error or an unknown link index ends the count.
        if (got <= 0 || ! juce::isPositiveAndBelow (link, (int) links.size()))
            break;

        decoded[(size_t) link] += got;
    }

    for (size_t i = 0; i < links.size(); ++i)
    {
        auto& link = links[i];
        // Links lie end to end, and each starts at the total of the counted frames before it.
        link.start = lengthInSamples;
        link.frames = atRate (decoded[i], link.rate, sampleRate);
        lengthInSamples += link.frames;

        const auto claimed = ov_pcm_total (vorbis.get(), (int) i);
        // A link whose claimed length ov_pcm_total cannot give counts its decoded frames instead.
        claimedFrames += claimed >= 0 ? atRate (claimed, link.rate, sampleRate) : link.frames;
    }

    // The counting pass read to the end, so reading has to start again from the beginning.
    return restart();
}

bool ChainedOggReader::restart()
{
    if (ov_raw_seek (vorbis.get(), 0) != 0)
        return false;

    for (auto& link : links)
    {
        // New resamplers on every restart mean no filter state carries over from an earlier pass.
        link.resampler.reset();

        // Rates differ only when the links are mixed to mono, so only mono links are resampled.
        if (link.rate != sampleRate)
        {
            link.resampler = std::make_unique<MonoResampler> (link.rate, sampleRate);

            if (! link.resampler->isValid())
                return false;
        }
    }

    ready.reset ((int) numChannels);
    currentLink = 0;
    producedInLink = 0;
    ended = false;
    return true;
}

void ChainedOggReader::decodeMore()
{
    float** pcm = nullptr;
    int link = 0;
    const auto got = ov_read_float (vorbis.get(), &pcm, framesPerDecode, &link);

    // A gap in the data: the decoder goes on after it, as when the frames were counted.
    if (got == OV_HOLE)
        return;

    if (got <= 0 || ! juce::isPositiveAndBelow (link, (int) links.size()))
    {
        // Pads every link not yet finished up to its counted length, so the total matches
        // lengthInSamples.
        finishLinkUpTo (links.size());
        ended = true;
        return;
    }

    // A change of link pads what the previous links lacked before the new link's frames are
    // appended.
    if ((size_t) link != currentLink)
        finishLinkUpTo ((size_t) link);

    append (pcm, links[currentLink].channels, (int) got);
}

void ChainedOggReader::finishLinkUpTo (size_t link)
{
    // A link's frames that the resampler kept or the decoder lost are silence: the next
    // link starts where it was counted to start.
    for (; currentLink < link && currentLink < links.size(); ++currentLink)
    {
        // append never passes a link's counted frames, so missing is never negative. A link
        // skipped entirely adds all of its frames as silence.
        const auto missing = links[currentLink].frames - producedInLink;

        ready.appendSilence (missing);

        producedInLink = 0;
    }

    // At the end, link equals links.size(), so currentLink stays on the last link, which append
    // can still index.
    currentLink = std::min (link, links.size() - 1);
}

void ChainedOggReader::append (const float* const* channels, int linkChannels, int frames)
{
    auto& link = links[currentLink];
    // Keeps only what is left of the link's counted frames, never below 0. For example, with 1000
    // counted, 900 produced and 4096 given, 100 are kept.
    const auto room = [&] (juce::int64 count) { return std::clamp<juce::int64> (link.frames - producedInLink, 0, count); };

    if (! mixesToMono)
    {
        const auto kept = room (frames);
        ready.append (kept, [channels] (int c, juce::int64 i) { return channels[c][i]; });
        producedInLink += kept;
        return;
    }

    mono.assign ((size_t) frames, 0.0f);

    for (int c = 0; c < linkChannels; ++c)
        for (int i = 0; i < frames; ++i)
            mono[(size_t) i] += channels[c][i] / (float) linkChannels;

    const float* converted = mono.data();
    auto convertedFrames = (juce::int64) frames;

    if (link.resampler != nullptr)
    {
        // Room for the rate ratio plus a margin. For example, 4096 frames from 22050 Hz to 44100
        // Hz give 8192 + 64.
        resampled.resize ((size_t) std::ceil ((double) frames * sampleRate / link.rate) + 64);
        std::uint32_t consumed = 0;
        std::uint32_t produced = 0;

        while (consumed < (std::uint32_t) frames)
        {
            auto inputLength = (std::uint32_t) frames - consumed;
            auto outputCapacity = (std::uint32_t) resampled.size() - produced;

            if (! link.resampler->process (mono.data() + consumed, inputLength, resampled.data() + produced, outputCapacity)
                || inputLength + outputCapacity == 0)
                break;

            consumed += inputLength;
            produced += outputCapacity;
        }

        converted = resampled.data();
        convertedFrames = produced;
    }

    const auto kept = room (convertedFrames);
    ready.append (kept, [converted] (int, juce::int64 i) { return converted[i]; });
    producedInLink += kept;
}
