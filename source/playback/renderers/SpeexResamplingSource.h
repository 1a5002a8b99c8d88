#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

struct SpeexResamplerState_;

/** An audio source that converts another source's sample rate with the speex resampler.

    The source is read at the input rate in pieces of about ratio x the output block, and
    every channel the source and the output buffer share is resampled; a mono source is
    copied to every output channel, and output channels beyond a multi-channel source's
    count are silent. The output is not delayed by the resampler's filter.

    prepareToPlay, reset and releaseResources run on the message thread, or on the audio
    thread between blocks (reset after a seek); getNextAudioBlock runs on the audio thread
    and allocates nothing once the source is prepared for the block size asked.
*/
class SpeexResamplingSource : public juce::AudioSource
{
public:
    /** A rate the resampler refuses (acceptsRate) or no channels leave the resampler
        unmade: the source then renders silence. */
    SpeexResamplingSource (juce::AudioSource* source, bool ownsSource, int numChannels,
                           double inputRate, double outputRate, int quality);
    ~SpeexResamplingSource() override;

    /** Whether a resampler can be made for the rate: 1 Hz to 4 GHz, as speex takes its
        rates as 32-bit integers and divides by them. Any thread. */
    static bool acceptsRate (double rate) noexcept;

    /** The most input a block may take, the filter's history included: a 768 kHz source
        in 32,768-sample blocks at 44.1 kHz takes about 570,000 samples, while a huge rate
        in long blocks would take gigabytes. */
    static constexpr int maxInputSamples = 1 << 22;

    /** A block whose input would exceed maxInputSamples (a huge ratio and a long block)
        gives the resampler up: the source then renders silence and isValid is false. A
        longer block than prepared for renders silence if its input would exceed it. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Forgets the resampler's history and the buffered input (after a seek of the source). */
    void reset();

    /** Input rate / output rate. */
    double getRatio() const noexcept { return ratio; }

    /** The output rate the resampler was made for (0 when it could not be made). */
    double getOutputRate() const noexcept { return outputRate; }

    bool isValid() const noexcept { return state != nullptr; }

    /** How far the source has been read ahead of the input sample the next output plays:
        the samples buffered here and those the resampler's filter has taken in past its
        centre.
    */
    int getInputAhead() const noexcept;

private:
    struct StateDeleter
    {
        void operator() (SpeexResamplerState_* s) const noexcept;
    };

    bool inputFits (int outputSamples) const noexcept;
    int getInputSamplesFor (int outputSamples) const noexcept;
    int getSpareInputSamples() const noexcept;
    void spreadToOtherChannels (const juce::AudioSourceChannelInfo& info) const;

    juce::AudioBuffer<float> inputBuffer;
    std::unique_ptr<SpeexResamplerState_, StateDeleter> state;
    juce::AudioSource* source;
    double ratio;
    double outputRate = 0.0;
    int numChannels;
    bool ownsSource;
    int numBuffered = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeexResamplingSource)
};
