/*
 * Runs the ARA note and spectrogram tasks against a simulated host whose document controller
 * records what it is sent. The fixture adds 440 Hz sine sources at 48 kHz and gives each playback
 * region its own audio modification on one region sequence. Before a task is run to its end, it is
 * filled with one host reader per source, in entry order. The tests cover regions that share a
 * source, a source's length changing before the run, failing reads and failing models, a silent
 * source, spectrogram keys and colours, and tasks that cannot read or are cancelled before they
 * start.
 */
#include "analysis/tasks/AudioToMidiTask.h"
#include "analysis/tasks/SpectrogramTask.h"
#include "support/LogCapture.h"
#include "support/TestAudio.h"
#include "support/analysis/FailingModels.h"
#include "support/analysis/QuietAudio.h"
#include "support/analysis/RunAnalysisTask.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ara;

namespace
{
struct AraTasks : public ::testing::Test
{
    ARAAudioSource* addSource (int samples, std::optional<juce::String> name = std::nullopt)
    {
        ARAAudioSourceProperties properties;

        // Only a given name is set, so an unnamed source reaches the task without one; the
        // spectrogram key test relies on this.
        if (name.has_value())
            properties.name = std::optional<juce::String> (*name);

        auto* source = host.addAudioSource (testsupport::sineAudio (440.0, 48000.0, samples), 48000.0, properties);
        // Turns on sample access for the source before any reader is made from it.
        host.enableSamplesAccess (source, true);
        return source;
    }

    ARAPlaybackRegion* addRegion (ARAAudioSource* source, double start)
    {
        // Each region gets a fresh audio modification of the source, placed on the fixture's one
        // sequence.
        return host.addPlaybackRegion (host.addAudioModification (source), sequence, start, 1.0);
    }

    template <typename Task, typename Sources>
    static void fillReaders (Task& task, const Sources& sources)
    {
        for (const auto* source : sources)
            task.readers.push_back (std::make_unique<HostAudioReader> (source));
    }

    PlugInEntry entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ARARegionSequence* sequence = host.addRegionSequence ("Bass");
};

// Collects each entry's source in entry order, repeating a source that two regions share.
std::vector<const ARAAudioSource*> entrySources (const AudioToMidiTask& task)
{
    std::vector<const ARAAudioSource*> sources;

    for (const auto& entry : task.getSourceEntries())
        sources.push_back (entry.source);

    return sources;
}
} // namespace

TEST_F (AraTasks, RegionsSharingASourceGiveOneEntryEachAndProgressBalances)
{
    auto* shared = addSource (24000);
    auto* other = addSource (48000);
    addRegion (shared, 0.0);
    addRegion (shared, 2.0);
    addRegion (other, 4.0);

    // With no single region given, the task takes every region on the sequence: three regions give
    // three entries.
    AudioToMidiTask task (sequence, nullptr, "general", PitchProfile {}, true);
    ASSERT_EQ (task.getSourceEntries().size(), 3u);
    EXPECT_EQ (task.getSourceEntries()[0].source, task.getSourceEntries()[1].source);

    fillReaders (task, entrySources (task));
    testsupport::runToEnd (task);
    // The host delivers pending model updates before the progress records are read.
    host.notifyModelUpdates();

    EXPECT_EQ (task.results.size(), 3u);

    for (const auto* source : { shared, other })
    {
        const auto progress = host.records.progressFor (source);
        const auto started = std::count_if (progress.begin(), progress.end(),
                                            [] (const auto& p) { return p.state == ARAAnalysisProgressState::started; });
        const auto completed = std::count_if (progress.begin(), progress.end(),
                                              [] (const auto& p) { return p.state == ARAAnalysisProgressState::completed; });
        EXPECT_GE (started, 1);
        // For each source, every started progress report needs a matching completed one, including
        // the shared source with its two entries.
        EXPECT_EQ (started, completed);
    }
}

TEST_F (AraTasks, SourceEntriesTakeTheLengthTheSourceHasWhenTheTaskStarts)
{
    auto* source = addSource (24000);
    auto* region = addRegion (source, 0.0);

    AudioToMidiTask task (sequence, region, "general", PitchProfile {}, false);
    ASSERT_EQ (task.getSourceEntries().size(), 1u);

    // Shrinks the source after the task is built but before it runs; the entry ends up with the
    // new length of 12000.
    host.updateAudioSource (source, [] (ARAAudioSourceProperties& p) { p.sampleCount = 12000; });
    fillReaders (task, entrySources (task));
    testsupport::runToEnd (task);

    EXPECT_EQ (task.getSourceEntries()[0].endSample, 12000);
}

TEST_F (AraTasks, AFailingReadGivesAResultWithoutNotesAndTheNextSourceStillRuns)
{
    auto* broken = addSource (48000);
    auto* fine = addSource (48000);
    addRegion (broken, 0.0);
    addRegion (fine, 2.0);
    // Reads of the first source fail from sample 20000 on, partway through its 48000 samples.
    host.setAudioReadsFailFrom (broken, 20000);

    AudioToMidiTask task (sequence, nullptr, "general", PitchProfile {}, false);
    fillReaders (task, entrySources (task));
    testsupport::runToEnd (task);

    // The broken source still gives a result, without matrices or notes, and the second source's
    // result follows it.
    ASSERT_EQ (task.results.size(), 2u);
    EXPECT_TRUE (task.results[0]->activations.empty());
    EXPECT_EQ (task.results[0]->notes, nullptr);
}

TEST_F (AraTasks, AModelThatFailsGivesOneErrorLineAndAResultWithoutMatrices)
{
    auto* source = addSource (48000);
    auto* region = addRegion (source, 0.0);

    for (auto& failure : testsupport::modelFailures())
    {
        SCOPED_TRACE (failure.what);
        // Only the missing-model case may come with empty bytes; every other case needs its model
        // from the build.
        ASSERT_TRUE (failure.what == "missing model" || failure.model.getSize() > 0) << "the build makes the test models";

        AudioToMidiTask task (sequence, region, "general", PitchProfile {}, true,
                              std::make_unique<testsupport::ModelBytesAlgorithm> (std::move (failure.model)));
        fillReaders (task, entrySources (task));
        const testsupport::LogCapture log;
        testsupport::runToEnd (task);

        ASSERT_EQ (task.results.size(), 1u);
        ASSERT_NE (task.results[0], nullptr);
        EXPECT_TRUE (task.results[0]->activations.empty());
        EXPECT_EQ (task.results[0]->notes, nullptr);
        EXPECT_FALSE (isStorableNoteResult (task.results[0]));
        EXPECT_EQ (log.linesStartingWith ("ERROR Note analysis abandoned").size(), 1);
        // Besides the single abandon line, the only ERROR lines allowed are those the failure case
        // says the runner logs.
        EXPECT_EQ (log.linesStartingWith ("ERROR").size(), 1 + failure.runnerErrorLines)
            << log.linesStartingWith ("").joinIntoString ("\n");
    }
}

TEST_F (AraTasks, ASilentSourceIsAnAnalysisWithoutNotesThatTheLogNames)
{
    ARAAudioSourceProperties properties;
    properties.name = std::optional<juce::String> (juce::String ("Room.wav"));
    // One second of two-channel dither, named so the log line can be checked word for word.
    auto* silent = host.addAudioSource (testsupport::audioOf (2, 48000, testsupport::silentTakeDither), 48000.0, properties);
    host.enableSamplesAccess (silent, true);
    auto* region = addRegion (silent, 0.0);

    AudioToMidiTask task (sequence, region, "general", PitchProfile {}, true);
    fillReaders (task, entrySources (task));
    const testsupport::LogCapture log;
    testsupport::runToEnd (task);

    ASSERT_EQ (task.results.size(), 1u);
    EXPECT_TRUE (task.results[0]->silent);
    // A silent source still counts as a storable analysis, with an empty note list rather than a
    // missing one.
    EXPECT_TRUE (isStorableNoteResult (task.results[0]));
    EXPECT_TRUE (task.results[0]->notes->byStart.empty());
    EXPECT_EQ (log.linesStartingWith ("Audio to MIDI analysis of ").joinIntoString ("\n"),
               "Audio to MIDI analysis of Room.wav: silent (its peak is at or below -84 dBFS), no notes");
}

TEST_F (AraTasks, SpectrogramKeysAndColours)
{
    auto* named = addSource (48000, juce::String ("Kick.wav"));
    auto* unnamed = addSource (48000);
    auto* first = addRegion (named, 0.0);
    addRegion (unnamed, 2.0);
    // Only the first region gets a colour of its own; the sequence is coloured blue.
    host.updatePlaybackRegion (first, [] (ARAPlaybackRegionProperties& p) { p.color = std::optional<ARAColor> (ARAColor { 1.0f, 0.0f, 0.0f }); });
    host.updateRegionSequence (sequence, [] (ARARegionSequenceProperties& p) { p.color = std::optional<ARAColor> (ARAColor { 0.0f, 0.0f, 1.0f }); });

    SpectrogramTask task (sequence, nullptr, "Bass", (std::int32_t) 0xff00ff00);
    std::vector<const ARAAudioSource*> sources;

    for (auto* region : task.getPlaybackRegions())
        sources.push_back (region->getAudioModification()->getAudioSource());

    fillReaders (task, sources);
    testsupport::runToEnd (task);

    ASSERT_EQ (task.results.size(), 2u);
    ASSERT_NE (task.results[0], nullptr);
    ASSERT_NE (task.results[1], nullptr);
    // A key joins the group name and the source name, using "no name" for an unnamed source.
    EXPECT_EQ (task.results[0]->key, "Bass|Kick.wav:spec");
    EXPECT_EQ (task.results[1]->key, "Bass|no name:spec");
    // The first region's own red is used; the second region has none, so it takes the sequence's
    // blue rather than the colour passed to the task.
    EXPECT_EQ ((juce::uint32) task.results[0]->colour, 0xffff0000u);
    EXPECT_EQ ((juce::uint32) task.results[1]->colour, 0xff0000ffu);
}

TEST_F (AraTasks, ReaderThatCannotBeMadeAndCancelledTasks)
{
    auto* source = addSource (48000);
    addRegion (source, 0.0);

    SpectrogramTask spectrogram (sequence, nullptr, "Bass", 0);
    // Reads are made to fail before the readers are made, which leaves a null result in the
    // source's slot.
    host.setAudioReadsFail (source, true);
    fillReaders (spectrogram, std::vector<const ARAAudioSource*> { source });
    testsupport::runToEnd (spectrogram);
    ASSERT_EQ (spectrogram.results.size(), 1u);
    EXPECT_EQ (spectrogram.results[0], nullptr);

    AudioToMidiTask neverStarted (sequence, nullptr, "general", PitchProfile {}, true);
    // A cancel before startAnalysis still leaves the task finished, with no results.
    neverStarted.cancelAnalysis();
    EXPECT_TRUE (neverStarted.isFinished());
    EXPECT_TRUE (neverStarted.results.empty());
}
