/*
 * Tests the non-ARA spectrogram task over synthetic stereo readers, by running it to the end or
 * cancelling it and then reading the layer it made for each clip. makeTask fills the task's
 * clipFiles and readers in the same order, so results[i] belongs to clip i, and a null entry means
 * that clip produced no layer. The images are judged by pixel alpha, where zero means nothing was
 * drawn there.
 */
#include "analysis/tasks/SpectrogramTask_NonAra.h"
#include "support/analysis/QuietAudio.h"
#include "support/analysis/RunAnalysisTask.h"
#include "support/analysis/SyntheticAudioReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using SampleFunction = SyntheticAudioReader::SampleFunction;

// One synthetic input. failFrom is handed to the reader unchanged; in the first test, a clip given
// 24000 ends up as a null entry.
struct SyntheticClip
{
    const char* name;
    double rate;
    juce::int64 length;
    SampleFunction samples;
    juce::int64 failFrom = -1;
};

// All clips share the track and group "Capture", so layer keys take the form
// "Capture|<name>:spec", and each layer carries the task's colour.
std::unique_ptr<SpectrogramTask_NonAra> makeTask (const std::vector<SyntheticClip>& clips)
{
    auto task = std::make_unique<SpectrogramTask_NonAra>();
    task->trackName = "Capture";
    task->groupName = "Capture";
    task->colour = (std::int32_t) 0xff336699;

    for (const auto& clip : clips)
    {
        task->clipFiles.add (juce::File ("/captures").getChildFile (clip.name));
        task->readers.push_back (std::make_unique<SyntheticAudioReader> (clip.rate, 2, clip.length, clip.samples, clip.failFrom));
    }

    // Leaves room for one result per clip; the tests expect exactly that many entries, in clip
    // order.
    task->results.reserve (clips.size());
    return task;
}
} // namespace

// Covers a normal clip, a clip whose reader fails halfway, a silent clip and a zero-length clip.
// Only the failing and zero-length clips give null entries; the silent one still gets a layer.
TEST (SpectrogramTaskNonAra, OneLayerPerClipWithAnEmptyEntryForEachFailure)
{
    const auto silence = [] (juce::int64, int) { return 0.0f; };
    auto task = makeTask ({
        { "a.wav", 44100.0, 44100, SyntheticAudioReader::sine (440.0, 44100.0) },
        { "broken.wav", 48000.0, 48000, SyntheticAudioReader::sine (440.0, 48000.0), 24000 },
        { "silent.wav", 48000.0, 24000, silence },
        { "empty.wav", 48000.0, 0, silence },
    });

    testsupport::runToEnd (*task);

    ASSERT_EQ (task->results.size(), 4u);
    ASSERT_NE (task->results[0], nullptr);
    EXPECT_EQ (task->results[0]->key, "Capture|a.wav:spec");
    EXPECT_EQ (task->results[0]->colour, (std::int32_t) 0xff336699);
    EXPECT_EQ (task->results[0]->getImage (0, 0.0)->getWidth(), 93);
    EXPECT_EQ (task->results[1], nullptr);
    ASSERT_NE (task->results[2], nullptr);
    // The silent clip's layer exists but is transparent at this pixel.
    EXPECT_EQ (task->results[2]->getImage (0, 0.0)->getPixelAt (10, 300).getAlpha(), 0);
    EXPECT_EQ (task->results[3], nullptr);
}

// Cancelling a task that never started still marks it finished with no results.
TEST (SpectrogramTaskNonAra, CancellingEmptiesTheResultsAndIsSafeBeforeStart)
{
    auto unstarted = makeTask ({ { "a.wav", 48000.0, 48000, SyntheticAudioReader::sine (220.0, 48000.0) } });
    unstarted->cancelAnalysis();
    EXPECT_TRUE (unstarted->isFinished());
    EXPECT_TRUE (unstarted->results.empty());

    std::vector<SyntheticClip> clips;

    // Twenty clips of two seconds each, so the cancel arrives while work is still left.
    for (int i = 0; i < 20; ++i)
        clips.push_back ({ "c.wav", 48000.0, 96000, SyntheticAudioReader::sine (220.0, 48000.0) });

    auto task = makeTask (clips);
    task->startAnalysis();
    task->cancelAnalysis();

    EXPECT_TRUE (task->isFinished());
    EXPECT_TRUE (task->isCancelled());
    EXPECT_TRUE (task->results.empty());
}

// A 4186 Hz sine lies near the top row. With 20 cents of tuning, column 40 of that row stays
// empty. At 4 cents the tuning is ignored and the row is drawn.
TEST (SpectrogramTaskNonAra, TuningIsUsedOnlyFromFiveCents)
{
    for (const auto& [cents, expectedTopRowEmpty] : { std::pair { 20.0f, true }, std::pair { 4.0f, false } })
    {
        auto task = makeTask ({ { "a.wav", 48000.0, 48000, SyntheticAudioReader::sine (4186.0, 48000.0) } });
        task->referenceFrequency = 440.0f;
        task->cents = cents;
        testsupport::runToEnd (*task);

        ASSERT_NE (task->results[0], nullptr);
        const auto image = task->results[0]->getImage (0, 0.0);
        EXPECT_EQ (image->getPixelAt (40, 0).getAlpha() == 0, expectedTopRowEmpty) << cents;
    }
}

// The dither clip must draw nothing, while a -80 dBFS sine must draw within 2 alpha of a
// full-scale one.
TEST (SpectrogramTaskNonAra, NearSilenceIsDrawnAsSilenceAndQuietAudioAsLoudAudio)
{
    auto task = makeTask ({
        { "dither.wav", 44100.0, 44100, testsupport::silentTakeDither },
        { "loud.wav", 48000.0, 48000, SyntheticAudioReader::sine (440.0, 48000.0) },
        { "quiet.wav", 48000.0, 48000, SyntheticAudioReader::sine (440.0, 48000.0, 1.0e-4f) }, // -80 dBFS
    });

    testsupport::runToEnd (*task);
    ASSERT_EQ (task->results.size(), 3u);

    for (const auto& result : task->results)
        ASSERT_NE (result, nullptr);

    const auto alphas = [] (SpectrogramGaborator& layer)
    {
        const auto image = layer.getImage (0, 0.0);
        std::vector<int> values;

        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                values.push_back (image->getPixelAt (x, y).getAlpha());

        return values;
    };

    const auto dither = alphas (*task->results[0]);
    EXPECT_TRUE (std::all_of (dither.begin(), dither.end(), [] (int alpha) { return alpha == 0; })) << "dither is not drawn";

    const auto loud = alphas (*task->results[1]);
    const auto quiet = alphas (*task->results[2]);
    ASSERT_EQ (quiet.size(), loud.size());
    // Checks that the quiet layer really is drawn, so the match with the loud one below cannot
    // come from two blank images.
    EXPECT_GT (*std::max_element (quiet.begin(), quiet.end()), 200);

    for (size_t i = 0; i < loud.size(); ++i)
        ASSERT_NEAR (quiet[i], loud[i], 2) << i;
}
