#include "playback/renderers/ZernoAraPlaybackRenderer.h"

#include "support/AudioProbe.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testara;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

juce::AudioBuffer<float> sine (double frequency, double rate, double seconds, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (1, (int) (rate * seconds));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, level * (float) std::sin (2.0 * pi * frequency * i / rate));

    return audio;
}

/** One track "Tones" played by a bound renderer, its regions over sine sources. */
struct ToneDocument
{
    ara::ARAPlaybackRegion* addRegion (double frequency, double sourceRate, double start, double duration)
    {
        auto* source = host.addAudioSource (sine (frequency, sourceRate, 4.0), sourceRate);
        host.enableSamplesAccess (source, true);
        auto* region = host.addPlaybackRegion (host.addAudioModification (source), track, start, duration);
        host.addToPlaybackRenderer (instance, region);
        return region;
    }

    /** Renders blocks from a song position into one buffer. */
    juce::AudioBuffer<float> render (juce::int64 from, int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> out (2, blocks * blockSize), block (2, blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            host.process (instance, block, playingAt (from + b * blockSize));

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        return out;
    }

    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    ara::ARARegionSequence* track = (host.addMusicalContext(), host.addRegionSequence ("Tones"));
    Instance instance;
    bool bound = host.bind (instance, ara::PlugInInstanceRole::playbackRenderer);
};

double magnitudeAt (const juce::AudioBuffer<float>& audio, int from, int count, double frequency, double rate = 48000.0)
{
    return AudioProbe::toneMagnitude (audio.getReadPointer (0, from), count, frequency, rate);
}
} // namespace

TEST (ZernoAraPlaybackRenderer, RegionsPlayAtTheirPlaceAndPitchMixedWhenTheyOverlap)
{
    ToneDocument doc;
    // A 44.1 kHz source in a 48 kHz host, starting in the middle of a block; a 16 kHz
    // source overlapping it from 0.5 s.
    doc.addRegion (441.0, 44100.0, 0.1 + 100.0 / 48000.0, 1.0);
    doc.addRegion (1000.0, 16000.0, 0.5, 1.0);
    doc.host.prepare (doc.instance, 48000.0, 512, 2);

    const auto out = doc.render (0, 150);
    const auto regionStart = 4800 + 100;
    EXPECT_EQ (AudioProbe::peak (out, 0, 0, regionStart), 0.0f) << "silent before the region";
    EXPECT_GT (AudioProbe::peak (out, 0, regionStart, 64), 0.01f);

    // Right pitch and speed (ratio 0.91875), on both channels (a mono source plays centred).
    EXPECT_GT (magnitudeAt (out, 10000, 4800, 441.0), 0.2);
    EXPECT_LT (magnitudeAt (out, 10000, 4800, 480.0), 0.02);
    EXPECT_EQ (AudioProbe::rms (out, 0, 10000, 4800), AudioProbe::rms (out, 1, 10000, 4800));

    // Both tones where the regions overlap, only the second after the first ended at 1.1 s.
    EXPECT_GT (magnitudeAt (out, 30000, 4800, 441.0), 0.2);
    EXPECT_GT (magnitudeAt (out, 30000, 4800, 1000.0), 0.2);
    EXPECT_LT (magnitudeAt (out, 55000, 4800, 441.0), 0.02);
    EXPECT_GT (magnitudeAt (out, 55000, 4800, 1000.0), 0.2);

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, SilenceWhileStoppedOrWhileTheHostEditsAndBlockZeroWithoutHostTime)
{
    ToneDocument doc;
    doc.addRegion (441.0, 48000.0, 0.0, 2.0);
    doc.host.prepare (doc.instance, 48000.0, 512, 2);
    auto& controller = doc.host.getSpecialisation<ZernoDocumentController>();

    juce::AudioBuffer<float> block (2, 512);
    const auto filledWithOnes = [&] { for (int c = 0; c < 2; ++c) juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, 512); };

    filledWithOnes();
    juce::AudioPlayHead::PositionInfo stopped;
    doc.host.process (doc.instance, block, stopped);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << "stopped";

    // The message thread holds the processing lock for an edit: the host's buffer must
    // not be played back as if it were the rendered audio.
    {
        juce::WaitableEvent editing, done;
        std::thread host ([&]
        {
            controller.getDocumentController()->beginEditing();
            editing.signal();
            done.wait();
            controller.getDocumentController()->endEditing();
        });
        editing.wait();
        filledWithOnes();
        EXPECT_TRUE (doc.host.process (doc.instance, block, playingAt (0)));
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << "while editing";
        done.signal();
        host.join();
    }

    juce::AudioPlayHead::PositionInfo noTime;
    noTime.setIsPlaying (true);
    block.clear();
    doc.host.process (doc.instance, block, noTime);
    const auto fromZero = doc.render (0, 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (block.getSample (0, i), fromZero.getSample (0, i), 1.0e-6f) << i;

    doc.host.release (doc.instance);
}

TEST (ZernoAraPlaybackRenderer, ANewHostRateRebuildsTheReadingChains)
{
    ToneDocument doc;
    doc.addRegion (441.0, 44100.0, 0.0, 3.0);

    // Prepared again at another rate, with or without a release between.
    for (const auto& [rate, releaseAfter] : { std::pair { 48000.0, false }, std::pair { 96000.0, true }, std::pair { 44100.0, false } })
    {
        doc.host.prepare (doc.instance, rate, 512, 2);
        const auto out = doc.render (0, (int) (rate / 512));
        EXPECT_GT (magnitudeAt (out, (int) rate / 2, 4096, 441.0, rate), 0.2) << rate;

        if (releaseAfter)
            doc.host.release (doc.instance);
    }

    doc.host.release (doc.instance);
}
