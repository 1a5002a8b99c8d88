/*
 * Checks OvfProcessingAlgorithm::process end to end with a ramp test model that echoes its input,
 * so each test can see what audio reached the model. The callbacks record every event: reads in
 * blocks of up to 8192 frames, progress at 0.10, 0.15 and 0.90, and a final completed. The cases
 * cover the block order, the half-second minimum, the 768-sample lead and peak scaling at the
 * model rate, near silence, failed reads and bad rates, the tuning estimate, a missing model, and
 * cancellation. CancellingCallbacks cancels the way a task does: it sets its own flag and then
 * calls the algorithm's cancel, either at a named event or at a numbered question.
 */
#include "analysis/algorithm/OvfProcessingAlgorithm.h"
#include "support/LogCapture.h"
#include "support/TestAudio.h"
#include "support/TestModels.h"
#include "support/analysis/QuietAudio.h"
#include "support/analysis/RecordingAnalysisCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
/** Callbacks that cancel the analysis as its task does (the flag, then the algorithm's
    cancel) the moment a given event is recorded, or, for "asked N", when the analysis
    asks for the Nth time whether it was cancelled. */
class CancellingCallbacks : public RecordingAnalysisCallbacks
{
public:
    CancellingCallbacks (juce::AudioBuffer<float> sourceToRead, ZernoProcessingAlgorithm& algorithmToCancel, std::string event)
        : RecordingAnalysisCallbacks (std::move (sourceToRead)), algorithm (algorithmToCancel), cancelAt (std::move (event))
    {
    }

    // The base class records the event first, so the check below sees this progress value.
    void analysisProgress (float fraction) override
    {
        RecordingAnalysisCallbacks::analysisProgress (fraction);
        cancelAtThisEvent();
    }

    // The read is recorded and its result kept before cancelling, so the algorithm still gets the
    // real result of this block.
    bool readSamples (juce::int64 startSample, juce::int64 numSamples, float* const* channelBuffers) override
    {
        const auto read = RecordingAnalysisCallbacks::readSamples (startSample, numSamples, channelBuffers);
        cancelAtThisEvent();
        return read;
    }

    // Questions are counted from 1 on every call, so "asked 3" cancels on the third call. Once
    // cancelled, every later call also answers true.
    bool isCancelled() override
    {
        if (cancelAt == "asked " + std::to_string (++questions))
        {
            cancelled = true;
            algorithm.cancel();
        }

        return cancelled;
    }

private:
    // Looks at the event the base class has just recorded, so every override must call the base
    // before calling this.
    void cancelAtThisEvent()
    {
        if (events.back() == cancelAt)
        {
            cancelled = true;
            algorithm.cancel();
        }
    }

    // The algorithm whose cancel is called alongside the flag, as the analysis task does.
    ZernoProcessingAlgorithm& algorithm;
    // Either an event text as the base records it, such as "read 0 8192", or "asked N".
    const std::string cancelAt;
    bool cancelled = false;
    int questions = 0;
};

juce::AudioBuffer<float> toneSource (int channels, int frames, double rate, double frequency)
{
    return testsupport::sineAudio (frequency, rate, frames, channels, 0.3f);
}

/** The algorithm with the ramp test model, whose "onset" row 0 echoes every 384th
    sample the model is given (frame f shows sample 384 f). */
class OvfProcessingAlgorithmTest : public ::testing::Test
{
protected:
    // Every test in the fixture loads the ramp model into the algorithm's own runner before it
    // analyses anything.
    void SetUp() override
    {
        const auto model = TestModels::ramp();
        ASSERT_GT (model.getSize(), 0u) << "the build makes the test models";
        ASSERT_TRUE (algorithm.getRunner().createSession (model.getData(), model.getSize()));
    }

    // Analyses the callbacks' whole source from sample 0 at the given rate.
    std::shared_ptr<AAudioToPitch::OutputResults> analyse (RecordingAnalysisCallbacks& callbacks, double rate, bool tuning = false)
    {
        return algorithm.process (callbacks, 0, callbacks.source.getNumSamples(), rate,
                                  callbacks.source.getNumChannels(), nullptr, tuning);
    }

    /** What the model saw at sample 384 f of its input. */
    static float modelInputAtFrame (const AAudioToPitch::OutputResults& results, int frame)
    {
        // Frame f of row 0 in the onset matrix, which the ramp model fills from input sample 384
        // f.
        return results.activations.at ("onset")->getRow (0)[frame];
    }

    static int modelInputFrames (const AAudioToPitch::OutputResults& results)
    {
        // The onset matrix has one column per frame the model produced.
        return results.activations.at ("onset")->cols;
    }

    OvfProcessingAlgorithm algorithm;
};
} // namespace

TEST_F (OvfProcessingAlgorithmTest, CallbacksComeInOrderAndTheResultHasMatricesAndNotes)
{
    RecordingAnalysisCallbacks callbacks (toneSource (2, 30000, 44100.0, 440.0));

    const auto results = analyse (callbacks, 44100.0);

    // 30000 frames are read as three full blocks of 8192 and then 30000 − 3 × 8192 = 5424. All
    // reads come before the first progress report.
    const std::vector<std::string> expected { "started", "read 0 8192", "read 8192 8192", "read 16384 8192", "read 24576 5424",
                                              "progress 0.10", "progress 0.15", "progress 0.90", "completed" };
    EXPECT_EQ (callbacks.events, expected);

    ASSERT_EQ (results->activations.size(), 3u);
    // 768 + round (30000 x 16000 / 44100) = 11652 samples at the model rate: 31 frames.
    EXPECT_EQ (modelInputFrames (*results), 31);
    ASSERT_NE (results->notes, nullptr);
    EXPECT_FALSE (results->notes->byStart.empty());
    EXPECT_EQ (results->referenceHz, 0.0f);
    EXPECT_EQ (results->centsOffset, 0);
}

TEST_F (OvfProcessingAlgorithmTest, HalfASecondOrLessIsNotAnalysed)
{
    // 22050 samples at 44100 Hz make exactly half a second and are refused, while 22051 are
    // analysed, so a clip must be strictly longer than half a second.
    RecordingAnalysisCallbacks tooShort (toneSource (1, 22050, 44100.0, 440.0));
    const auto none = analyse (tooShort, 44100.0);

    // Nothing is read at all, and the result has neither matrices nor a note list.
    EXPECT_EQ (tooShort.events, (std::vector<std::string> { "started", "completed" }));
    EXPECT_TRUE (none->activations.empty());
    EXPECT_EQ (none->notes, nullptr);

    RecordingAnalysisCallbacks longEnough (toneSource (1, 22051, 44100.0, 440.0));
    const auto some = analyse (longEnough, 44100.0);

    EXPECT_EQ (some->activations.size(), 3u);
    EXPECT_NE (some->notes, nullptr);
}

TEST_F (OvfProcessingAlgorithmTest, ModelRateSourcesGetTheLeadWithoutResamplingAndArePeakNormalised)
{
    // Small values around one negative peak of -0.5 at source sample 384 x 5.
    juce::AudioBuffer<float> source (1, 16000);

    for (int i = 0; i < source.getNumSamples(); ++i)
        source.setSample (0, i, 0.1f * (float) std::sin (i * 0.37));

    source.setSample (0, 384 * 5, -0.5f);

    RecordingAnalysisCallbacks exact (source);
    const auto atModelRate = analyse (exact, 16000.0);

    // At the model rate the 768 zeros are added without resampling: 16768 samples make (16768 +
    // 383) / 384 = 44 frames, rounded up.
    EXPECT_EQ (modelInputFrames (*atModelRate), (768 + 16000 + 383) / 384);
    // Frames 0 and 1 show samples 0 and 384, which both lie inside the 768 zeros.
    EXPECT_EQ (modelInputAtFrame (*atModelRate, 0), 0.0f);
    EXPECT_EQ (modelInputAtFrame (*atModelRate, 1), 0.0f);
    // The 768 zeros put the source's sample 384 x 5 at frame 7, scaled by 1 / (1.05 x 0.5).
    EXPECT_NEAR (modelInputAtFrame (*atModelRate, 7), -0.95238f, 1.0e-5f);
    // Source sample 384 lands at frame 3, because 768 + 384 = 3 × 384. It is multiplied by the
    // same 1.9047619, so one factor set by the peak applies to the whole input.
    EXPECT_NEAR (modelInputAtFrame (*atModelRate, 3), source.getSample (0, 384) * 1.9047619f, 1.0e-5f);

    // Rates are compared exactly: half a hertz more is resampled, which smears the peak.
    RecordingAnalysisCallbacks nearly (source);
    const auto resampled = analyse (nearly, 16000.5);
    EXPECT_GT (std::abs (modelInputAtFrame (*resampled, 7) + 0.95238f), 0.01f);
}

TEST_F (OvfProcessingAlgorithmTest, NearSilenceIsAnAnalysisWithoutNotesAndQuietAudioIsNormalised)
{
    using testsupport::step16;

    struct Case
    {
        const char* what;
        juce::AudioBuffer<float> source;
        double rate;
        bool silent;
    };

    // One second of a sine at the given rate, channel count and peak.
    const auto tone = [] (double hz, double rate, int channels, float peak)
    {
        return testsupport::sineAudio (hz, rate, (int) rate, channels, peak);
    };

    // Each case gives its source, rate and expected silent flag. At 440 Hz the silence limit lies
    // between two and three step16, and a 10 kHz tone of three steps still counts as silent.
    const Case cases[] = {
        { "digital silence", testsupport::silentAudio (44100, 2), 44100.0, true },
        { "dither of 16-bit audio, two channels summed", testsupport::audioOf (2, 44100, testsupport::silentTakeDither), 44100.0, true },
        { "dither at the model rate", testsupport::audioOf (1, 16000, testsupport::silentTakeDither), 16000.0, true },
        { "a tone two steps high", tone (440.0, 16000.0, 1, 2 * step16), 16000.0, true },
        { "three steps high, all above what the model hears", tone (10000.0, 44100.0, 1, 3 * step16), 44100.0, true },
        { "a tone three steps high", tone (440.0, 16000.0, 1, 3 * step16), 16000.0, false },
        { "a tone at -80 dBFS", tone (440.0, 44100.0, 2, 1.0e-4f), 44100.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingAnalysisCallbacks callbacks (c.source);
        const auto results = analyse (callbacks, c.rate, true);

        EXPECT_EQ (results->silent, c.silent);
        ASSERT_EQ (results->activations.size(), 3u);
        ASSERT_NE (results->notes, nullptr);

        // The ramp model echoes its input: what it saw is either nothing or the normalised audio.
        auto loudest = 0.0f;

        for (int f = 0; f < modelInputFrames (*results); ++f)
            loudest = std::max (loudest, std::abs (modelInputAtFrame (*results, f)));

        // The model's input is 768 samples plus the source, unchanged at 16000 Hz and otherwise
        // rounded from the rate ratio. For example, 44100 samples at 44100 Hz give 768 + 16000 =
        // 16768.
        const auto modelRateSamples = 768 + (c.rate == 16000.0 ? c.source.getNumSamples() : (int) std::lround (c.source.getNumSamples() * 16000.0 / c.rate));
        // (n + 383) / 384 is n / 384 rounded up.
        EXPECT_EQ (modelInputFrames (*results), (modelRateSamples + 383) / 384);

        // Silent audio still gives matrices and an empty note list, but the model input is all
        // zeros, there is no tuning estimate and no progress is reported.
        if (c.silent)
        {
            EXPECT_EQ (loudest, 0.0f) << "the model did not run";
            EXPECT_TRUE (results->notes->byStart.empty());
            EXPECT_EQ (results->referenceHz, 0.0f) << "no tuning estimate";
            EXPECT_EQ (callbacks.events.back(), "completed");
            EXPECT_TRUE (callbacks.progressValues.empty());
        }
        else
        {
            // Audio that is not silent is scaled up before the model, even at −80 dBFS, so the
            // echoed peak comes out above 0.8.
            EXPECT_GT (loudest, 0.8f);
            EXPECT_FALSE (results->notes->byStart.empty());
            EXPECT_EQ (results->referenceHz, 440.0f);
            EXPECT_EQ (callbacks.progressValues, (std::vector<float> { 0.1f, 0.15f, 0.9f }));
        }
    }
}

TEST_F (OvfProcessingAlgorithmTest, AFailedReadOrResamplingFailsTheAnalysis)
{
    RecordingAnalysisCallbacks failing (toneSource (2, 44100, 44100.0, 440.0));
    // Reads fail from frame 30000 on. The block at 24576 would run to 32768, so it fails and no
    // later block is requested.
    failing.failFromFrame = 30000;

    const auto unread = analyse (failing, 44100.0);

    EXPECT_EQ (failing.events, (std::vector<std::string> { "started", "read 0 8192", "read 8192 8192",
                                                           "read 16384 8192", "read 24576 8192", "completed" }));
    EXPECT_TRUE (unread->activations.empty());
    EXPECT_EQ (unread->notes, nullptr);

    // A rate below 1 Hz cannot be resampled: a failed read, not an empty success.
    RecordingAnalysisCallbacks oddRate (toneSource (1, 100, 44100.0, 440.0));
    // 100 frames at 0.5 Hz are read in a single block, and then the resampling fails.
    const auto unresampled = analyse (oddRate, 0.5);

    EXPECT_EQ (oddRate.events, (std::vector<std::string> { "started", "read 0 100", "completed" }));
    EXPECT_TRUE (unresampled->activations.empty());
    EXPECT_EQ (unresampled->notes, nullptr);
}

TEST_F (OvfProcessingAlgorithmTest, TuningIsEstimatedAndRecordedOnlyWhenAsked)
{
    struct Case
    {
        double cents;
        bool tuning;
        float referenceHz;
        int centsOffset;
    };

    // 20 cents sharp is 440 × 2^(20/1200) ≈ 445.1 Hz, recorded with an offset of 20. Without the
    // estimate, both the reference and the offset stay 0.
    const Case cases[] = {
        { 20.0, true, 445.1f, 20 },
        { 3.0, true, 440.0f, 0 },    // inside the dead band
        { 20.0, false, 0.0f, 0 },    // no estimate ran
    };

    for (const auto& c : cases)
    {
        // Three seconds at 16000 Hz of a tone shifted by the case's cents.
        RecordingAnalysisCallbacks callbacks (toneSource (1, 48000, 16000.0, 440.0 * std::pow (2.0, c.cents / 1200.0)));
        const auto results = analyse (callbacks, 16000.0, c.tuning);

        EXPECT_NEAR (results->referenceHz, c.referenceHz, 0.3f) << c.cents << " " << c.tuning;
        EXPECT_EQ (results->centsOffset, c.centsOffset) << c.cents << " " << c.tuning;
        // Progress is the same whether or not the estimate runs.
        EXPECT_EQ (callbacks.progressValues, (std::vector<float> { 0.1f, 0.15f, 0.9f }));
    }
}

TEST (OvfProcessingAlgorithm, WithoutAModelTheResultHasNoNotes)
{
    OvfProcessingAlgorithm algorithm;
    RecordingAnalysisCallbacks callbacks (toneSource (1, 32000, 16000.0, 440.0));

    // No session is loaded into this runner. The analysis still reports its progress and
    // completes, but has no matrices and no note list.
    const auto results = algorithm.process (callbacks, 0, 32000, 16000.0, 1, nullptr, true);

    EXPECT_TRUE (results->activations.empty());
    EXPECT_EQ (results->notes, nullptr);
    EXPECT_EQ (callbacks.events.back(), "completed");
    EXPECT_EQ (callbacks.progressValues, (std::vector<float> { 0.1f, 0.15f, 0.9f }));
}

TEST_F (OvfProcessingAlgorithmTest, ACancelEndsTheAnalysisAtItsNextStageWithAnEmptyResultAndNoError)
{
    struct Case
    {
        const char* cancelAt;
        std::vector<std::string> events;
        double frequency = 440.0;
    };

    // The reads of a range are one stage. Cancelled at the step just before the model run,
    // the model does not run at all, so there is no run to stop. A tone 20 cents sharp is
    // shifted, and the shift, which takes longer than the model run, asks between blocks:
    // the 3rd question is its first.
    const Case cases[] = {
        { "read 0 8192", { "started", "read 0 8192", "read 8192 7808", "completed" } },
        { "progress 0.10", { "started", "read 0 8192", "read 8192 7808", "progress 0.10", "completed" } },
        { "progress 0.15", { "started", "read 0 8192", "read 8192 7808", "progress 0.10", "progress 0.15", "completed" } },
        { "asked 3", { "started", "read 0 8192", "read 8192 7808", "progress 0.10", "completed" }, 440.0 * std::exp2 (20.0 / 1200.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cancelAt);
        // Each case starts with its own algorithm and model, never one that has already been
        // cancelled.
        OvfProcessingAlgorithm analysis;
        const auto model = TestModels::ramp();
        ASSERT_TRUE (analysis.getRunner().createSession (model.getData(), model.getSize()));
        CancellingCallbacks callbacks (toneSource (1, 16000, 16000.0, c.frequency), analysis, c.cancelAt);
        // The log capture and the stdout capture together show that a cancel writes no error line
        // and prints nothing.
        const testsupport::LogCapture log;

        testing::internal::CaptureStdout();
        const auto results = analysis.process (callbacks, 0, 16000, 16000.0, 1, nullptr, true);
        const auto printed = testing::internal::GetCapturedStdout();

        // 16000 frames are read as 8192 and then 7808. Whatever the cancel point, the reads of the
        // range finish first, and completed is always the last event.
        EXPECT_EQ (callbacks.events, c.events);
        // A cancelled analysis returns an empty result rather than the matrices and notes it may
        // already have produced.
        EXPECT_TRUE (results->activations.empty());
        EXPECT_EQ (results->notes, nullptr);
        EXPECT_FALSE (analysis.getRunner().wasRunStopped()) << "the model ran";
        EXPECT_TRUE (log.linesStartingWith ("ERROR").isEmpty()) << log.linesStartingWith ("").joinIntoString ("\n");
        EXPECT_EQ (printed, "");
    }
}
