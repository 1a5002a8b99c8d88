#include "playback/renderers/SpeexResamplingSource.h"

#include "support/AudioProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
/** channels x length of sines, channel c at frequencies[c]. */
juce::AudioBuffer<float> makeSines (std::vector<double> frequencies, int length, double rate)
{
    juce::AudioBuffer<float> audio ((int) frequencies.size(), length);

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (2.0 * std::numbers::pi * frequencies[(size_t) c] * i / rate));

    return audio;
}

/** Pulls blocks of varying sizes through the resampler into one buffer. */
juce::AudioBuffer<float> pull (SpeexResamplingSource& resampler, int channels, int length, std::vector<int> blockSizes)
{
    juce::AudioBuffer<float> out (channels, length);
    out.clear();
    int done = 0;

    for (size_t b = 0; done < length; ++b)
    {
        const auto n = juce::jmin (blockSizes[b % blockSizes.size()], length - done);
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, done, n));
        done += n;
    }

    return out;
}

/** The largest difference between a channel and an ideal sine over a range. */
float maxErrorToSine (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double rate, int from, int to)
{
    float worst = 0.0f;

    for (int i = from; i < to; ++i)
        worst = juce::jmax (worst, std::abs (buffer.getSample (channel, i) - 0.5f * (float) std::sin (2.0 * std::numbers::pi * frequency * i / rate)));

    return worst;
}
} // namespace

TEST (SpeexResamplingSource, ConvertsRateWithoutDelayAcrossUnevenBlocks)
{
    // 44.1 kHz to 48 kHz, ratio 0.91875: the sine keeps its pitch and its phase (no
    // filter delay), and blocks of odd sizes join without a seam.
    auto audio = makeSines ({ 1000.0, 1500.0 }, 44100, 44100.0);
    juce::MemoryAudioSource memory (audio, false);
    SpeexResamplingSource resampler (&memory, false, 2, 44100.0, 48000.0, 4);
    EXPECT_DOUBLE_EQ (resampler.getRatio(), 44100.0 / 48000.0);
    resampler.prepareToPlay (512, 48000.0);

    const auto out = pull (resampler, 2, 24000, { 512, 17, 333, 1 });

    EXPECT_LT (maxErrorToSine (out, 0, 1000.0, 48000.0, 200, 24000), 0.01f);
    EXPECT_LT (maxErrorToSine (out, 1, 1500.0, 48000.0, 200, 24000), 0.01f);
}

TEST (SpeexResamplingSource, KeepsEveryChannelOfAWideSource)
{
    // A third channel must be carried along between passes like the first two.
    auto audio = makeSines ({ 500.0, 700.0, 900.0 }, 48000, 48000.0);
    juce::MemoryAudioSource memory (audio, false);
    SpeexResamplingSource resampler (&memory, false, 3, 48000.0, 44100.0, 4);
    resampler.prepareToPlay (256, 44100.0);

    const auto out = pull (resampler, 3, 20000, { 256, 99 });

    for (int c = 0; c < 3; ++c)
        EXPECT_LT (maxErrorToSine (out, c, 500.0 + 200.0 * c, 44100.0, 200, 20000), 0.01f) << "channel " << c;
}

TEST (SpeexResamplingSource, MonoSourcePlaysOnEveryChannelAndWideOutputExtrasAreSilent)
{
    auto mono = makeSines ({ 440.0 }, 22050, 22050.0);
    juce::MemoryAudioSource monoMemory (mono, false);
    SpeexResamplingSource monoResampler (&monoMemory, false, 1, 22050.0, 48000.0, 4);
    monoResampler.prepareToPlay (128, 48000.0);

    auto out = pull (monoResampler, 2, 4800, { 128 });

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;

    EXPECT_GT (AudioProbe::rms (out, 1, 1000, 2000), 0.3);

    auto stereo = makeSines ({ 440.0, 660.0 }, 48000, 48000.0);
    juce::MemoryAudioSource stereoMemory (stereo, false);
    SpeexResamplingSource stereoResampler (&stereoMemory, false, 2, 48000.0, 48000.0, 4);
    stereoResampler.prepareToPlay (128, 48000.0);
    juce::AudioBuffer<float> wide (3, 1024);
    wide.applyGain (0.0f);
    for (int i = 0; i < 1024; ++i)
        wide.setSample (2, i, 1.0f);

    stereoResampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&wide, 0, 1024));
    EXPECT_EQ (AudioProbe::peak (wide, 2, 0, 1024), 0.0f);
}

TEST (SpeexResamplingSource, ResetAfterSeekStartsInPhaseAtTheNewPosition)
{
    auto audio = makeSines ({ 1000.0 }, 48000, 44100.0);
    juce::MemoryAudioSource memory (audio, false);
    SpeexResamplingSource resampler (&memory, false, 1, 44100.0, 48000.0, 4);
    resampler.prepareToPlay (512, 48000.0);
    pull (resampler, 1, 4096, { 512 });

    // Seek to 0.5 s of the source and start again: the output continues the sine from
    // there without the filter's delay.
    memory.setNextReadPosition (22050);
    resampler.reset();
    const auto out = pull (resampler, 1, 4800, { 512 });

    float worst = 0.0f;
    for (int i = 100; i < 4800; ++i)
        worst = juce::jmax (worst, std::abs (out.getSample (0, i) - 0.5f * (float) std::sin (2.0 * std::numbers::pi * 1000.0 * (0.5 + i / 48000.0))));

    EXPECT_LT (worst, 0.01f);
}

TEST (SpeexResamplingSource, UnusableRatesRenderSilence)
{
    auto audio = makeSines ({ 440.0 }, 1000, 48000.0);

    // From 1e12 on: a rate beyond what speex takes, then rates it takes whose input for a
    // long block would be hundreds of megabytes (1e8), gigabytes (3e9, still within an int)
    // or beyond an int (4e9). Last, a block whose input is exactly the bound before the
    // filter's history is added (128 times 32,768 samples).
    for (const auto& [in, out, channels, block] : { std::tuple { 0.0, 48000.0, 1, 64 }, std::tuple { 48000.0, 0.5, 1, 64 },
                                                    std::tuple { 48000.0, 48000.0, 0, 64 }, std::tuple { 1.0e12, 48000.0, 1, 512 },
                                                    std::tuple { 1.0e8, 48000.0, 1, 32768 }, std::tuple { 3.0e9, 48000.0, 1, 32768 },
                                                    std::tuple { 4.0e9, 48000.0, 1, 32768 }, std::tuple { 5644800.0, 44100.0, 1, 32768 } })
    {
        juce::MemoryAudioSource memory (audio, false);
        SpeexResamplingSource resampler (&memory, false, channels, in, out, 4);
        resampler.prepareToPlay (block, 48000.0);
        // A resampler at such a ratio would take minutes for the block.
        ASSERT_FALSE (resampler.isValid()) << in;

        juce::AudioBuffer<float> buffer (2, block);
        for (int i = 0; i < block; ++i)
            buffer.setSample (0, i, 1.0f), buffer.setSample (1, i, 1.0f);

        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, block));
        EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f) << in;
    }
}

TEST (SpeexResamplingSource, TakesRatesFromOneHertzToFourGigahertzWhileABlocksInputStaysBounded)
{
    auto audio = makeSines ({ 440.0 }, 1000, 48000.0);

    // At 4 GHz into 48 kHz the filter's history alone is about 2.7 million samples, so only
    // blocks of up to 18 samples stay within the bound: 16 take about 4.0 million. A 768 kHz
    // source takes about 570,000 samples for a 32,768-sample block at 44.1 kHz.
    struct Case
    {
        double rate, outputRate;
        int block;
        bool taken;
    };

    for (const auto& c : { Case { 0.999, 48000.0, 512, false }, Case { 1.0, 48000.0, 512, true },
                           Case { 768000.0, 44100.0, 32768, true }, Case { 4.0e9, 48000.0, 16, true },
                           Case { std::nextafter (4.0e9, 5.0e9), 48000.0, 16, false } })
    {
        EXPECT_EQ (SpeexResamplingSource::acceptsRate (c.rate), c.taken) << c.rate;

        juce::MemoryAudioSource memory (audio, false);
        SpeexResamplingSource resampler (&memory, false, 1, c.rate, c.outputRate, 4);
        resampler.prepareToPlay (c.block, c.outputRate);
        EXPECT_EQ (resampler.isValid(), c.taken) << c.rate;
    }
}

TEST (SpeexResamplingSource, ABlockLongerThanPreparedWhoseInputIsBeyondTheBoundIsSilent)
{
    // Prepared for short blocks at 4 GHz, then given one whose input count would not even
    // fit an int: refused before the source is read or anything is sized for it.
    auto audio = makeSines ({ 440.0 }, 1000, 48000.0);
    juce::MemoryAudioSource memory (audio, false);
    SpeexResamplingSource resampler (&memory, false, 1, 4.0e9, 48000.0, 4);
    resampler.prepareToPlay (16, 48000.0);
    ASSERT_TRUE (resampler.isValid());

    juce::AudioBuffer<float> buffer (1, 32768);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.0f, buffer.getNumSamples());
    resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, buffer.getNumSamples()));

    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    EXPECT_EQ (memory.getNextReadPosition(), 0);
}
