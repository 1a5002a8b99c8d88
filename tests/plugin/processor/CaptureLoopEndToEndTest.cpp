// A host loop whose end falls inside a block, captured through the processor and analysed
// as a user does: nothing from the loop's start reaches the end of the take.

#include "plugin/processor/PluginProcessor.h"

#include "support/MessageLoop.h"
#include "support/TransportPlayHead.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

namespace captureloopendtoendtest
{
constexpr double rate = 44100.0;
constexpr int blockSize = 1024;
constexpr double loopStart = 1.0, loopEnd = 2.0;
const juce::String track ("Capture");

/** The song: silence but for a struck C5 at the loop's start, which a wrap inside the block
    at the loop's end puts at the take's end. */
float songSample (juce::int64 sample)
{
    const auto t = (double) sample / rate - loopStart;

    if (t < 0.0 || t > 0.6)
        return 0.0f;

    double value = 0.0;

    for (int harmonic = 1; harmonic <= 4; ++harmonic)
        value += std::sin (2.0 * juce::MathConstants<double>::pi * 523.25 * harmonic * t) / harmonic;

    return (float) (0.4 * value * std::exp (-3.0 * t));
}

TEST (CaptureLoopEndToEnd, NoNoteFromAfterTheLoopsEnd)
{
    for (const auto reportsLoop : { true, false })
    {
        SCOPED_TRACE (reportsLoop ? "the host reports its loop range" : "the host reports no loop range");
        testsupport::TransportPlayHead transport (rate, 120.0);
        transport.loop = std::pair { loopStart, loopEnd };
        transport.reportsLoop = reportsLoop;

        ZernoPluginProcessor p;
        p.setPlayHead (&transport);
        p.prepareToPlay (rate, blockSize);

        auto& state = *p.getNonAraGlobalState();
        auto& model = state.getPitchModel();
        const auto clipFile = testnonara::startCaptureOnNewTrack (p, track, reportsLoop ? "loop-range.wav" : "no-loop-range.wav");

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < (int) (2.5 * rate / blockSize); ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, songSample (transport.songSampleAt (i)));

            p.processBlock (block, midi);
            transport.advance (blockSize);
        }

        const auto capture = p.stopCapture();
        ASSERT_TRUE (capture.holdsClip());
        EXPECT_LE (capture.startSeconds + capture.lengthSeconds, loopEnd + 1.0e-9);

        state.addClip (track, clipFile.getFileName(), capture.startSeconds, capture.lengthSeconds);
        const auto key = track + "|" + clipFile.getFileName();
        ASSERT_TRUE (support::pumpMessagesUntil ([&] { return model.getLayer (key) != nullptr; }, 300000));

        const auto layer = model.getLayer (key);
        ASSERT_NE (layer->notes, nullptr);
        std::vector<float> starts;

        for (const auto& note : layer->notes->byStart)
            starts.push_back (note->startTime);

        EXPECT_FALSE (starts.empty()) << "the C5 at the loop's start";
        EXPECT_TRUE (std::all_of (starts.begin(), starts.end(), [] (auto start) { return start < loopEnd - 0.1; }))
            << "a note at " << (starts.empty() ? 0.0f : starts.back()) << " s";
    }
}
} // namespace captureloopendtoendtest
