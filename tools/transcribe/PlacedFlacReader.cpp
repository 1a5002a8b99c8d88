/*
 * Opens a FLAC file and decodes it once to learn where its frames end and which spans are damaged.
 * It then rewinds and decodes again on demand, placing each frame's samples at the sample number
 * its header gives. Gaps become silence, samples overlapping what is already placed are skipped,
 * and everything past the measured length is cut.
 */
#include "PlacedFlacReader.h"

#include <cmath>

std::unique_ptr<PlacedFlacReader> PlacedFlacReader::open (const juce::File& file)
{
    std::unique_ptr<PlacedFlacReader> reader (new PlacedFlacReader (file));
    const auto& info = reader->frames.getStreamInfo();

    // A stream with no STREAMINFO, no channels or no rate is refused before the measuring pass.
    if (! info.has_value() || info->channels == 0 || info->sample_rate == 0)
        return nullptr;

    reader->measureFrames();
    return reader->restart() ? std::move (reader) : nullptr;
}

PlacedFlacReader::PlacedFlacReader (const juce::File& file)
    : DecodingReader (nullptr, juce::FlacAudioFormat().getFormatName()), frames (file)
{
    if (const auto& info = frames.getStreamInfo(); info.has_value())
    {
        sampleRate = info->sample_rate;
        numChannels = info->channels;
        bitsPerSample = info->bits_per_sample;
        claimedFrames = (juce::int64) info->total_samples;
    }

    usesFloatingPointData = true;
}

void PlacedFlacReader::measureFrames()
{
    const auto markDamaged = [this] (juce::Range<juce::int64> span)
    {
        damagedFrames = damagedFrames.has_value() ? damagedFrames->getUnionWith (span) : span;
    };

    juce::int64 end = 0;

    while (const auto frame = frames.next())
    {
        // A frame placed past what STREAMINFO claims belongs to no stream this file holds.
        if (claimedFrames > 0 && frame->start >= claimedFrames)
            continue;

        if (frame->start > end)
            markDamaged ({ end, frame->start });

        if (frame->damaged)
            markDamaged ({ frame->start, frame->start + frame->getLength() });

        end = std::max (end, frame->start + frame->getLength());
    }

    // STREAMINFO's count, when given, caps the length: with frames ending at 5000 and a claim of
    // 4096 the length is 4096.
    lengthInSamples = claimedFrames > 0 ? std::min (end, claimedFrames) : end;
}

bool PlacedFlacReader::restart()
{
    ready.reset ((int) numChannels);
    ended = false;
    return frames.rewind();
}

void PlacedFlacReader::decodeMore()
{
    const auto frame = frames.next();

    if (! frame.has_value())
    {
        ended = true;
        return;
    }

    const auto end = std::min (frame->start + frame->getLength(), lengthInSamples);

    // Lost frames before this one are silence; what was placed already is kept.
    ready.appendSilence (std::min (frame->start, lengthInSamples) - ready.getEnd());
    // The samples at this frame's start that already lie inside what is placed. For example, a
    // frame starting at 1000 after placing up to 1200 skips 200.
    const auto skipped = ready.getEnd() - frame->start;

    if (end <= ready.getEnd())
        return;

    // Integer samples are scaled by 2 to the power of -(bits - 1) into -1 to 1, which for 16 bits
    // is 1/32768.
    const auto scale = (float) std::ldexp (1.0, -(int) (bitsPerSample - 1));
    const auto& samples = frame->samples;
    ready.append (end - ready.getEnd(), [&samples, skipped, scale] (int c, juce::int64 i)
    {
        return (float) samples[(size_t) c][(size_t) (skipped + i)] * scale;
    });
}
