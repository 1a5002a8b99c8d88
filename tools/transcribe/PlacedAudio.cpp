#include "PlacedAudio.h"

#include <algorithm>

PlacedAudio::PlacedAudio (OpenedAudioStream& openedStream, const juce::String& inputName, double longestSeconds)
    : opened (openedStream), name (inputName), maxSeconds (longestSeconds)
{
    if (packet == nullptr || frame == nullptr)
        stop ("not enough memory to read " + name);
}

int PlacedAudio::read (float* destination, int count)
{
    auto done = 0;

    while (done < count)
    {
        if (ready.empty())
        {
            if (ended)
                break;

            decodeMore();
            continue;
        }

        auto& piece = ready.front();
        const auto wanted = (std::int64_t) (count - done);

        if (piece.silence > 0)
        {
            const auto n = (int) std::min (wanted, piece.silence);
            std::fill_n (destination + done, n, 0.0f);
            piece.silence -= n;
            done += n;
        }
        else
        {
            const auto n = (int) std::min<std::int64_t> (wanted, (std::int64_t) (piece.samples.size() - piece.done));
            std::copy_n (piece.samples.data() + piece.done, n, destination + done);
            piece.done += (size_t) n;
            done += n;
        }

        if (piece.silence == 0 && piece.done == piece.samples.size())
            ready.pop_front();
    }

    return done;
}

PlacedAudioReport PlacedAudio::getReport() const
{
    PlacedAudioReport report;

    if (placer.has_value())
    {
        report.gaps = placer->getGaps();
        report.damagedTimestamps = placer->getDamagedTimestamps();
        report.newSegments = placer->getNewSegments();
    }

    report.losses = losses;
    report.lossAtEnd = lossAtEnd;
    report.framesSeconds = framesSeconds;
    report.formatChanged = formatChanged;
    report.problem = problem;
    return report;
}

void PlacedAudio::stop (const juce::String& reason)
{
    if (problem.isEmpty())
        problem = reason;

    ended = true;
}

void PlacedAudio::noteLoss()
{
    lossPending = true;
}

void PlacedAudio::queueSamples (std::vector<float> samples)
{
    if (samples.empty())
        return;

    placedSamples += (std::int64_t) samples.size();
    ready.push_back ({ 0, std::move (samples), 0 });
}

void PlacedAudio::queueSilence (std::int64_t count)
{
    if (count <= 0)
        return;

    placedSamples += count;
    ready.push_back ({ count, {}, 0 });
}

void PlacedAudio::decodeMore()
{
    if (ended)
        return;

    const auto received = avcodec_receive_frame (opened.decoder.get(), frame.get());

    if (received == 0)
    {
        takeFrame (*frame);
        av_frame_unref (frame.get());
        return;
    }

    if (received == AVERROR (EAGAIN) && ! demuxerEnded)
    {
        readPacket();
        return;
    }

    if (received == AVERROR (ENOMEM))
    {
        stop ("not enough memory to read " + name);
        return;
    }

    if (received != AVERROR_EOF && received != AVERROR (EAGAIN))
    {
        noteLoss();
        return;
    }

    // The end: what the resampler holds, and data lost after the last frame.
    if (mixer.has_value())
    {
        std::vector<float> tail;
        mixer->drain (tail);
        queueSamples (std::move (tail));
    }

    lossAtEnd = lossPending && rate.has_value();
    ended = true;
}

void PlacedAudio::readPacket()
{
    auto& format = *opened.format;
    const auto result = av_read_frame (&format, packet.get());

    if (result == AVERROR (ENOMEM))
    {
        stop ("not enough memory to read " + name);
        return;
    }

    if (result < 0)
    {
        // Damaged data is skipped as far as the demuxer gets past it; where it gets no
        // further, or at the end, the input ends.
        const auto position = avio_tell (format.pb);

        if (result == AVERROR_EOF || avio_feof (format.pb) || position == lastErrorPosition)
        {
            demuxerEnded = true;
            avcodec_send_packet (opened.decoder.get(), nullptr);
            return;
        }

        lastErrorPosition = position;
        noteLoss();
        return;
    }

    if (packet->stream_index != opened.stream->index)
    {
        av_packet_unref (packet.get());
        return;
    }

    const auto sent = avcodec_send_packet (opened.decoder.get(), packet.get());
    av_packet_unref (packet.get());

    if (sent == AVERROR (ENOMEM))
        stop ("not enough memory to read " + name);
    else if (sent < 0)
        noteLoss();
}

void PlacedAudio::takeFrame (const AVFrame& decoded)
{
    const auto channels = decoded.ch_layout.nb_channels;

    if (decoded.nb_samples <= 0)
        return;

    // A frame of no channels holds no audio, whatever it says of its length.
    if (channels < 1)
    {
        noteLoss();
        return;
    }

    if (decoded.sample_rate < minSampleRate)
    {
        stop ("cannot read " + name + ": its sample rate is " + juce::String (decoded.sample_rate) + " Hz, below the "
              + juce::String (minSampleRate) + " Hz the tool reads");
        return;
    }

    if (channels > MonoMixer::maxChannels)
    {
        stop (describeUnmixedChannels (name, channels));
        return;
    }

    // A later link of a chain begins with a frame before its time 0, which FFmpeg does not
    // drop as it does at the first link's start: the overlap of the two links' last and first
    // blocks, audio of neither. (Ogg counts a link's time in its own samples.)
    if (opened.chained && decoded.pts != AV_NOPTS_VALUE && decoded.pts + decoded.nb_samples <= 0)
        return;

    if (rate.has_value() && (decoded.sample_rate != *rate || channels != firstChannels))
        formatChanged = true;

    if (! rate.has_value())
    {
        firstChannels = channels;
        rate = decoded.sample_rate;
        // Time 0 is the first frame's, as a codec's first packets may only prime it (Vorbis);
        // where data before it was lost (a damaged first frame), it is the stream's start.
        const auto first = opened.stream->start_time;
        const auto lostBefore = lossPending && first != AV_NOPTS_VALUE;
        placer.emplace (*rate, lostBefore ? std::optional ((double) first * av_q2d (opened.stream->time_base)) : std::nullopt);
        mixer.emplace (*rate);
    }

    // FFmpeg reckons every link of a chain in the first link's time base, and the times of a
    // link at another rate come out wrong: its frames follow on.
    const auto& timeBase = opened.stream->time_base;
    const auto reckoned = ! opened.chained || av_cmp_q (av_inv_q (timeBase), AVRational { decoded.sample_rate, 1 }) == 0;
    const auto start = decoded.pts != AV_NOPTS_VALUE && reckoned ? std::optional ((double) decoded.pts * av_q2d (timeBase)) : std::nullopt;
    const auto duration = (double) decoded.nb_samples / decoded.sample_rate;
    const auto placement = placer->place (start, duration, placedSamples);
    framesSeconds += duration;

    // Lost data shows as a gap where the frames carry their times; elsewhere it is named.
    if (lossPending && placement.silence == 0)
        losses.push_back ((double) placedSamples / *rate);

    lossPending = false;
    std::vector<float> samples;

    if (placement.discontinuous && ! mixer->drain (samples))
    {
        stop ("not enough memory to read " + name);
        return;
    }

    queueSamples (std::move (samples));
    queueSilence (placement.silence);

    samples.clear();

    if (! mixer->mix (decoded, samples))
    {
        stop ("cannot read " + name + ": its " + juce::String (channels) + " channels cannot be mixed");
        return;
    }

    queueSamples (std::move (samples));

    if ((double) placedSamples > maxSeconds * *rate)
        stop (name + " holds more than " + juce::String (maxSeconds / 3600.0) + " hours of audio, the longest the tool analyses");
}
