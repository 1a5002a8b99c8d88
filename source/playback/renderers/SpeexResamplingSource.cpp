/*
 * Resamples another audio source with a speex resampler state. The constructor makes the state
 * only for accepted rates and a nonzero channel count, and prepareToPlay drops it when one block's
 * input would exceed maxInputSamples; without a state every block is silent. Each output block
 * pulls input into inputBuffer after the numBuffered samples left from before, lets the resampler
 * consume what it can, and moves the rest to the buffer's start. numBuffered and the resampler's
 * history carry over between blocks, and reset clears both after a seek of the source.
 */
#include "playback/renderers/SpeexResamplingSource.h"

#include <speex/speex_resampler.h>

#include <cmath>

void SpeexResamplingSource::StateDeleter::operator() (SpeexResamplerState_* s) const noexcept
{
    speex_resampler_destroy (s);
}

// The ratio is input over output, about 1.088 for 48 kHz read to 44.1 kHz. Without a positive
// output rate it is 1, and a negative channel count becomes 0.
SpeexResamplingSource::SpeexResamplingSource (juce::AudioSource* sourceToUse, bool shouldOwnSource, int channels,
                                              double inputRate, double outRate, int quality)
    : source (sourceToUse),
      ratio (outRate > 0.0 ? inputRate / outRate : 1.0),
      numChannels (juce::jmax (0, channels)),
      ownsSource (shouldOwnSource)
{
    if (numChannels == 0 || ! acceptsRate (inputRate) || ! acceptsRate (outRate))
        return;

    int error = RESAMPLER_ERR_SUCCESS;
    // Speex takes whole-number rates, so fractional rates are truncated here.
    auto* made = speex_resampler_init ((spx_uint32_t) numChannels, (spx_uint32_t) inputRate, (spx_uint32_t) outRate,
                                       quality, &error);

    if (made == nullptr || error != RESAMPLER_ERR_SUCCESS)
    {
        if (made != nullptr)
            speex_resampler_destroy (made);

        return;
    }

    state.reset (made);
    outputRate = outRate;
    // Skipping the filter's leading zeros aligns the first output sample with the first input
    // sample instead of half a filter later.
    speex_resampler_skip_zeros (made);
}

SpeexResamplingSource::~SpeexResamplingSource()
{
    state.reset();

    if (ownsSource)
        delete source;
}

bool SpeexResamplingSource::acceptsRate (double rate) noexcept
{
    // Below 1 Hz a rate would be 0 after truncation; the test is also false for NaN.
    return rate >= 1.0 && rate <= 4.0e9;
}

bool SpeexResamplingSource::inputFits (int outputSamples) const noexcept
{
    // In double: at the largest ratios the input count is far beyond an int.
    return std::ceil (outputSamples * ratio) + getSpareInputSamples() <= (double) maxInputSamples;
}

int SpeexResamplingSource::getInputSamplesFor (int outputSamples) const noexcept
{
    // Rounding up asks for enough input: 512 outputs at a ratio of 1.088 need 557.3, so 558
    // samples.
    return (int) std::ceil (outputSamples * ratio);
}

int SpeexResamplingSource::getInputAhead() const noexcept
{
    return numBuffered + (state != nullptr ? speex_resampler_get_input_latency (state.get()) : 0);
}

int SpeexResamplingSource::getSpareInputSamples() const noexcept
{
    return (state != nullptr ? speex_resampler_get_input_latency (state.get()) : 0) + 32;
}

void SpeexResamplingSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // The state is never made again after this, so isValid stays false and every later block is
    // silent.
    if (state != nullptr && ! inputFits (samplesPerBlockExpected))
    {
        state.reset();
        outputRate = 0.0;
    }

    if (state == nullptr)
    {
        inputBuffer.setSize (numChannels, 0);
        numBuffered = 0;
        return;
    }

    const auto inputBlock = getInputSamplesFor (samplesPerBlockExpected);

    if (source != nullptr)
        source->prepareToPlay (inputBlock, sampleRate * ratio);

    inputBuffer.setSize (numChannels, inputBlock + getSpareInputSamples());
    reset();
}

void SpeexResamplingSource::reset()
{
    if (state != nullptr)
    {
        speex_resampler_reset_mem (state.get());
        // Clearing the memory also forgets the skipped filter delay: skip it again, so a
        // seek does not shift the audio by half the filter length.
        speex_resampler_skip_zeros (state.get());
    }

    inputBuffer.clear();
    numBuffered = 0;
}

void SpeexResamplingSource::releaseResources()
{
    if (source != nullptr)
        source->releaseResources();

    inputBuffer.setSize (numChannels, 0);
    numBuffered = 0;
    state.reset();
}

void SpeexResamplingSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto numSamples = info.numSamples;

    if (state == nullptr || source == nullptr || numSamples <= 0 || ! inputFits (numSamples))
    {
        info.clearActiveBufferRegion();
        return;
    }

    const auto needed = getInputSamplesFor (numSamples);

    // Only a block longer than prepared for grows the buffer, which allocates on the audio thread;
    // inputFits has already capped its size.
    if (inputBuffer.getNumSamples() < needed)
        inputBuffer.setSize (numChannels, needed + getSpareInputSamples(), true, true, true);

    const auto channelsToProcess = juce::jmin (info.buffer->getNumChannels(), numChannels);
    int produced = 0;

    while (produced < numSamples)
    {
        // At least 1 sample so the resampler can progress, and at most what the buffer holds.
        const auto wanted = juce::jlimit (1, inputBuffer.getNumSamples(), getInputSamplesFor (numSamples - produced));

        // Input left from an earlier pass is kept; only the missing tail is read, right after it.
        if (wanted > numBuffered)
        {
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (&inputBuffer, numBuffered, wanted - numBuffered));
            numBuffered = wanted;
        }

        spx_uint32_t consumed = 0;
        spx_uint32_t made = 0;

        // Each channel gets the same counts, and those returned for the last one are applied to
        // all. With no channel to process both stay 0 and the rest is silenced below.
        for (int c = 0; c < channelsToProcess; ++c)
        {
            consumed = (spx_uint32_t) numBuffered;
            made = (spx_uint32_t) (numSamples - produced);
            speex_resampler_process_float (state.get(), (spx_uint32_t) c, inputBuffer.getReadPointer (c), &consumed,
                                           info.buffer->getWritePointer (c, info.startSample + produced), &made);
        }

        if (consumed == 0 && made == 0)
        {
            // The resampler is stuck (it should never be): silence instead of a hang.
            for (int c = 0; c < info.buffer->getNumChannels(); ++c)
                info.buffer->clear (c, info.startSample + produced, numSamples - produced);

            break;
        }

        produced += (int) made;
        numBuffered -= (int) consumed;

        // The unconsumed input moves to each channel's start, so the next pass continues where the
        // resampler stopped.
        if (numBuffered > 0)
            for (int c = 0; c < numChannels; ++c)
                std::memmove (inputBuffer.getWritePointer (c), inputBuffer.getReadPointer (c, (int) consumed),
                              (size_t) numBuffered * sizeof (float));
    }

    spreadToOtherChannels (info);
}

void SpeexResamplingSource::spreadToOtherChannels (const juce::AudioSourceChannelInfo& info) const
{
    for (int c = numChannels; c < info.buffer->getNumChannels(); ++c)
    {
        if (numChannels == 1)
            info.buffer->copyFrom (c, info.startSample, *info.buffer, 0, info.startSample, info.numSamples);
        else
            info.buffer->clear (c, info.startSample, info.numSamples);
    }
}
