/*
 * Mixes decoded frames to mono float at a fixed rate through a resampler built for the current
 * rate, sample format and layout. mix drains the old resampler and builds a new one whenever one
 * of these changes, then appends the converted samples to the caller's vector.
 */
#include "MonoMixer.h"

MonoMixer::MonoMixer (int rate) : outputRate (rate)
{
}

MonoMixer::~MonoMixer()
{
    av_channel_layout_uninit (&inputLayout);
}

bool MonoMixer::prepareFor (const AVFrame& frame, std::vector<float>& out)
{
    if (resampler != nullptr && frame.sample_rate == inputRate && frame.format == inputFormat
        && av_channel_layout_compare (&frame.ch_layout, &inputLayout) == 0)
        return true;

    // Samples the old resampler still buffers are flushed before it is replaced. Drain also clears
    // the remembered format, so any failure below leaves no resampler at all.
    if (! drain (out))
        return false;

    // A layout without channel names is taken as the usual one of its channel count.
    AVChannelLayout layout {};
    const auto copied = frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ? (av_channel_layout_default (&layout, frame.ch_layout.nb_channels), 0)
                                                                         : av_channel_layout_copy (&layout, &frame.ch_layout);
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* made = nullptr;

    if (copied < 0 || layout.nb_channels < 1 || layout.nb_channels > maxChannels
        || swr_alloc_set_opts2 (&made, &mono, AV_SAMPLE_FMT_FLT, outputRate, &layout, (AVSampleFormat) frame.format, frame.sample_rate, 0, nullptr) < 0)
    {
        av_channel_layout_uninit (&layout);
        return false;
    }

    resampler.reset (made);

    // The channels' mean: a frame of another channel count (a mono frame in a stereo FLAC, a
    // mono link after a stereo one) keeps the level of those around it.
    const std::vector<double> mean ((size_t) layout.nb_channels, 1.0 / layout.nb_channels);
    av_channel_layout_uninit (&layout);

    // On failure the half-built resampler is dropped, so the next frame tries again from scratch.
    if (swr_set_matrix (made, mean.data(), (int) mean.size()) < 0 || swr_init (made) < 0)
    {
        resampler.reset();
        return false;
    }

    inputRate = frame.sample_rate;
    inputFormat = frame.format;
    // The frame's own layout is remembered, not the defaulted copy, so later frames with unnamed
    // channels compare equal at the top.
    return av_channel_layout_copy (&inputLayout, &frame.ch_layout) == 0;
}

bool MonoMixer::convert (const std::uint8_t* const* input, int inputSamples, std::vector<float>& out)
{
    // This is an upper bound on the output for inputSamples plus whatever is buffered. The vector
    // grows by that bound, then shrinks to what swr_convert actually wrote.
    const auto room = swr_get_out_samples (resampler.get(), inputSamples);

    if (room < 0)
        return false;

    const auto start = out.size();
    out.resize (start + (size_t) room);
    auto* destination = reinterpret_cast<std::uint8_t*> (out.data() + start);
    const auto made = swr_convert (resampler.get(), &destination, room, const_cast<const std::uint8_t**> (input), inputSamples);
    out.resize (start + (size_t) std::max (0, made));
    return made >= 0;
}

bool MonoMixer::mix (const AVFrame& frame, std::vector<float>& out)
{
    return prepareFor (frame, out) && convert (frame.extended_data, frame.nb_samples, out);
}

bool MonoMixer::drain (std::vector<float>& out)
{
    if (resampler == nullptr)
        return true;

    // Null input with zero samples flushes what the resampler still holds.
    const auto drained = convert (nullptr, 0, out);
    resampler.reset();
    av_channel_layout_uninit (&inputLayout);
    inputRate = 0;
    inputFormat = -1;
    return drained;
}

juce::String describeUnmixedChannels (const juce::String& name, int channels)
{
    return "cannot read " + name + ": it has " + juce::String (channels) + " channels, more than the "
         + juce::String (MonoMixer::maxChannels) + " the tool mixes";
}
