#include "plugin/globalstate/NonAraGlobalState.h"

#include "model/Identifiers.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"
#include "support/MessageLoop.h"
#include "support/TestPaths.h"
#include "support/analysis/ChunkFiles.h"
#include "support/plugin/NonAraFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>

namespace
{
using namespace testnonara;

/** Reads ".gated" files as WAV files; every read waits until the gate opens and first
    tells the test that it came. */
class GatedWavFormat final : public juce::AudioFormat
{
public:
    GatedWavFormat (juce::WaitableEvent& gateToWaitAt, juce::WaitableEvent& readCame)
        : juce::AudioFormat ("Gated WAV", ".gated"), gate (gateToWaitAt), arrived (readCame) {}

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::AudioFormatReader> wav (juce::WavAudioFormat().createReaderFor (in, deleteStreamIfOpeningFails));
        return wav != nullptr ? new Reader (std::move (wav), gate, arrived) : nullptr;
    }

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    struct Reader final : public juce::AudioFormatReader
    {
        Reader (std::unique_ptr<juce::AudioFormatReader> wav, juce::WaitableEvent& g, juce::WaitableEvent& a)
            : juce::AudioFormatReader (nullptr, "Gated WAV"), inner (std::move (wav)), gate (g), arrived (a)
        {
            sampleRate = inner->sampleRate;
            bitsPerSample = inner->bitsPerSample;
            lengthInSamples = inner->lengthInSamples;
            numChannels = inner->numChannels;
            usesFloatingPointData = inner->usesFloatingPointData;
        }

        bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
        {
            arrived.signal();
            gate.wait();
            return inner->readSamples (dest, numDest, offset, start, num);
        }

        std::unique_ptr<juce::AudioFormatReader> inner;
        juce::WaitableEvent& gate;
        juce::WaitableEvent& arrived;
    };

    juce::WaitableEvent& gate;
    juce::WaitableEvent& arrived;
};

/** A note layer's notes as text, one line per note, for comparing whole analyses. */
juce::String notesText (const PitchModel& model, const juce::String& layerKey)
{
    juce::String text;

    if (const auto layer = model.getLayer (layerKey); layer != nullptr && layer->notes != nullptr)
        for (const auto& note : layer->notes->byStart)
            text << note->pitch << " " << note->startTime << " " << note->endTime << " " << note->velocity << "\n";

    return text;
}

class NonAraGlobalStateTest : public ::testing::Test
{
protected:
    NonAraGlobalStateTest()
    {
        // The run's own HOME holds the capture folder; each test starts it empty.
        state->getSettings().getCaptureFolder().deleteRecursively();
    }

    // An analysis waiting at the gate must end before the state waits for it.
    ~NonAraGlobalStateTest() override { gate.signal(); }

    PitchModel& model() { return state->getPitchModel(); }

    bool analysedAll (std::initializer_list<const char*> layerKeys)
    {
        return support::pumpMessagesUntil ([&]
        {
            return state->getNumRunningNoteTasks() + state->getNumPendingNoteTasks() == 0
                && std::all_of (layerKeys.begin(), layerKeys.end(), [this] (const char* key) { return model().getLayer (key) != nullptr; });
        }, 120000);
    }

    int takeIndex()
    {
        juce::String track ("Take");
        return model().findGroupIndex (track);
    }

    /** Track "Take" on the "general" model with two clips of the same audio: a.wav analysed,
        and b.gated being analysed, its reads held at the gate. False when it did not come to that. */
    bool analyseOneClipAndHoldTheNext()
    {
        state->getFormatManager().registerFormat (new GatedWavFormat (gate, readArrived), false);
        state->addTrack ("Take");
        model().setPitchAlgoName (takeIndex(), "general", false);

        state->getClipFile ("a.wav").getParentDirectory().createDirectory();

        if (! (clipAudio.copyFileTo (state->getClipFile ("a.wav")) && clipAudio.copyFileTo (state->getClipFile ("b.gated"))))
            return false;

        state->addClip ("Take", "a.wav", 0.0, 2.0);

        if (! analysedAll ({ "Take|a.wav" }))
            return false;

        state->addClip ("Take", "b.gated", 4.0, 2.0);
        return readArrived.wait (60000);
    }

    const juce::File clipAudio = testsupport::sourceDirectory().getChildFile ("tests/analysis/clips/general.wav");

    juce::WaitableEvent gate { true }, readArrived;
    // Before the state: destroying the state waits for its analyses, a test's bound too.
    std::optional<testsupport::HangGuard> hangGuard;
    std::unique_ptr<NonAraGlobalState> state = NonAraGlobalState::create();
    testsupport::LogCapture log; // after the document's own log opened
};

TEST_F (NonAraGlobalStateTest, ClipsAreKeptPerTrackInOrderAndFollowTheModel)
{
    // A clip first: its track still gets a group when it is added.
    state->storeClipResults ("b.wav", "Take", clipResults (5.0, 2.0, {}));
    state->addClip ("Take", "b.wav", 5.0, 2.0);
    state->addTrack ("Take");
    juce::String name ("Take");
    ASSERT_GE (model().findGroupIndex (name), 0);

    state->storeClipResults ("a.wav", "Take", clipResults (1.0, 1.0, {}));
    state->addClip ("Take", "a.wav", 1.0, 1.0);
    state->addClip ("Take", "a.wav", 9.0, 1.0);
    EXPECT_EQ (state->getClipKeys ("Take"), (std::vector<juce::String> { "Take|b.wav", "Take|a.wav" }));
    EXPECT_EQ (state->getClips ("Take")->back()->start, 1.0) << "a clip added again keeps its place";
    EXPECT_TRUE (state->getClipKeys ("Other").empty());

    for (const auto* bad : { "", ".", "..", "../a.wav", "sub/a.wav", "sub\\a.wav" })
        state->addClip ("Take", bad, 0.0, 1.0);

    EXPECT_EQ (state->getClipKeys ("Take").size(), 2u);
    EXPECT_EQ (log.linesStartingWith ("ERROR Clip ignored").size(), 6);

    model().removeLayer ("Take", "b.wav");
    EXPECT_EQ (state->getClipKeys ("Take"), std::vector<juce::String> { "Take|a.wav" });

    model().removeGroup ("Take");
    EXPECT_EQ (state->getClips ("Take"), nullptr);
}

TEST_F (NonAraGlobalStateTest, AClipNameBeginningWithATildeIsRefusedAsAHomeOrRelativePath)
{
    struct Case
    {
        const char* name;
        bool accepted;
    };

    // "~x.wav" names no user, so the framework would take it relative to the host's folder.
    const Case cases[] = { { "~", false }, { "~x.wav", false }, { "~/x.wav", false }, { "~root", false },
                           { "x~.wav", true }, { "take.wav", true } };
    state->addTrack ("Take");
    const auto folder = state->getSettings().getCaptureFolder();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (NonAraGlobalState::isPlainFileName (c.name), c.accepted);

        state->addClip ("Take", c.name, 0.0, 1.0);
        const auto keys = state->getClipKeys ("Take");
        EXPECT_EQ (std::find (keys.begin(), keys.end(), juce::String ("Take|") + c.name) != keys.end(), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (state->getClipFile (c.name).getParentDirectory(), folder);
        }
    }

    EXPECT_EQ (log.linesStartingWith ("ERROR Clip ignored").size(), 4);
}

TEST_F (NonAraGlobalStateTest, AMissingClipFileQueuesNothingAndAlertsTheUser)
{
    state->addTrack ("Take");
    writeClip (*state, "here.wav", 0.5);
    state->addClip ("Take", "gone.wav", 0.0, 1.0); // asks for its analysis

    // Headless, the alert is logged instead of shown.
    EXPECT_EQ (log.linesStartingWith ("Alert not shown (no display): Capture Audio file not found").size(), 1);
    EXPECT_EQ (state->getNumPendingNoteTasks() + state->getNumRunningNoteTasks(), 0);

    // A whole-track request with one clip missing queues none of them. The alert of one
    // action stands for all its requests: the next action, once the message loop turned,
    // raises its own.
    state->storeClipResults ("here.wav", "Take", clipResults (0.0, 0.5, {}));
    state->addClip ("Take", "here.wav", 0.0, 0.5);
    state->analyzeTrackSpectrogram ("Take");
    EXPECT_EQ (log.linesStartingWith ("Alert not shown").size(), 1);
    ASSERT_TRUE (support::pumpMessagesUntil ([this]
    {
        state->analyzeTrackSpectrogram ("Take");
        return log.linesStartingWith ("Alert not shown").size() == 2;
    }));
    EXPECT_EQ (state->getNumPendingSpectrogramTasks() + state->getNumRunningSpectrogramTasks(), 0);
    EXPECT_TRUE (log.linesStartingWith ("Alert not shown").joinIntoString ("\n").contains ("to show the spectrogram"));

    // Requests for a track without a group are ignored.
    state->analyzeTrackNotes ("Nobody");
    EXPECT_EQ (state->getNumPendingNoteTasks() + state->getNumRunningNoteTasks(), 0);
}

TEST_F (NonAraGlobalStateTest, AnUnreadableClipDropsItsTaskAndTheNextOneRuns)
{
    // A clip read without end would hold the next analysis and then the state's destruction.
    hangGuard.emplace ("the clips' analyses to end or be dropped", std::chrono::minutes (5));
    state->addTrack ("Broken");
    state->addTrack ("Good");
    state->getClipFile ("broken.wav").getParentDirectory().createDirectory();
    state->getClipFile ("broken.wav").create(); // empty: no format reads it
    writeClip (*state, "good.wav", 1.0);

    state->addClip ("Broken", "broken.wav", 0.0, 1.0);
    EXPECT_EQ (log.linesStartingWith ("ERROR AudioToMidi analysis dropped: cannot open").size(), 1);
    EXPECT_EQ (state->getNumRunningNoteTasks() + state->getNumPendingNoteTasks(), 0);

    // Frames larger than the framework's WAV reader takes in a step, which it would read
    // without end: three of them at 4 Hz, more than the half second an analysis reads.
    state->addTrack ("Wide");
    const auto wide = state->getClipFile ("wide.wav");
    const auto wideBytes = chunkfiles::form ("RIFF", "WAVE", { { "fmt ", chunkfiles::wavFormat (1441, 4, 32) }, { "data", chunkfiles::silence (3, 1441 * 4) } });
    ASSERT_TRUE (wide.replaceWithData (wideBytes.getData(), wideBytes.getSize()));

    state->addClip ("Wide", "wide.wav", 0.0, 1.0);
    EXPECT_EQ (log.linesStartingWith ("ERROR AudioToMidi analysis dropped: cannot read the captured file " + wide.getFullPathName()
                                      + ": 1441 channels of 32-bit audio; at most 1440 channels of 32-bit audio can be read").size(), 1);
    EXPECT_EQ (state->getNumRunningNoteTasks() + state->getNumPendingNoteTasks(), 0);

    // Over 64 bits a sample, the reader takes its frame from the byte rate (5,761 bytes,
    // more than it copies in a step) and calls the samples 30-bit at 1,500 channels, and
    // 8-bit at 5,760 channels, a frame it would read without end.
    for (const auto channels : { 1500, 5760 })
    {
        const auto track = "Deep " + juce::String (channels), name = "deep-" + juce::String (channels) + ".wav";
        state->addTrack (track);
        const auto deep = state->getClipFile (name);
        const auto deepBytes = chunkfiles::form ("RIFF", "WAVE", { { "fmt ", chunkfiles::wavFormatWithByteRate (1, channels, 4, 5761 * 4, 65) },
                                                                   { "data", chunkfiles::silence (3, 5761) } });
        ASSERT_TRUE (deep.replaceWithData (deepBytes.getData(), deepBytes.getSize()));

        state->addClip (track, name, 0.0, 1.0);
        EXPECT_EQ (log.linesStartingWith ("ERROR AudioToMidi analysis dropped: cannot read the captured file " + deep.getFullPathName()
                                          + ": 65-bit samples cannot be read (8, 16, 24 and 32-bit can)").size(), 1);
        EXPECT_EQ (state->getNumRunningNoteTasks() + state->getNumPendingNoteTasks(), 0);
    }

    state->addClip ("Good", "good.wav", 2.0, 1.0);
    EXPECT_EQ (state->getNumRunningNoteTasks(), 1);
    EXPECT_TRUE (state->isAnalyzingNotes ("Good"));
    EXPECT_FALSE (state->isAnalyzingNotes ("Broken"));

    // A second request for the clip while it runs is ignored.
    state->analyzeRegionNotes ("Good", "good.wav");
    EXPECT_EQ (state->getNumPendingNoteTasks(), 0);

    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return model().getLayer ("Good|good.wav") != nullptr; }, 120000));
    const auto layer = model().getLayer ("Good|good.wav");
    EXPECT_EQ (layer->playbackStart, 2.0);
    EXPECT_EQ (layer->playbackEnd, 3.0);
    EXPECT_EQ (layer->sourceEnd, 1.0);
    EXPECT_EQ (layer->activations.size(), 1u);
    EXPECT_EQ (layer->colour, (std::int32_t) juce::Colour::fromString (state->getSettings().getMidiNoteColour()).getARGB());
    EXPECT_FALSE (state->isAnalyzingNotes ("Good"));
}

TEST_F (NonAraGlobalStateTest, ASilentClipIsStoredWithoutNotesAndLoggedOnce)
{
    state->addTrack ("Take");
    model().setPitchAlgoName (takeIndex(), "general", false);
    const auto file = state->getClipFile ("silent.wav");
    file.getParentDirectory().createDirectory();

    {
        juce::AudioBuffer<float> zeros (1, 16000);
        zeros.clear();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 16000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (zeros, 0, zeros.getNumSamples()));
    }

    state->addClip ("Take", "silent.wav", 0.0, 1.0);
    ASSERT_TRUE (analysedAll ({ "Take|silent.wav" }));

    const auto layer = model().getLayer ("Take|silent.wav");
    ASSERT_NE (layer->notes, nullptr);
    EXPECT_TRUE (layer->notes->byStart.empty());
    EXPECT_EQ (log.linesStartingWith ("Audio to MIDI analysis").joinIntoString ("\n"),
               "Audio to MIDI analysis of silent.wav of track Take: silent (its peak is at or below -84 dBFS), no notes");
}

TEST_F (NonAraGlobalStateTest, SpectrogramsOfClipsAreStoredInTheirWindow)
{
    state->addTrack ("Take");
    writeClip (*state, "a.wav", 1.0);
    state->storeClipResults ("a.wav", "Take", clipResults (3.0, 1.0, {}));
    state->addClip ("Take", "a.wav", 3.0, 1.0);

    juce::String name ("Take");
    model().setLayerVisible (model().findGroupIndex (name), PitchModel::spectrogramKind, true);
    EXPECT_EQ (state->getNumRunningSpectrogramTasks(), 1);

    ASSERT_TRUE (support::pumpMessagesUntil ([this] { return model().getSpectrogramLayer ("Take", "a.wav") != nullptr; }, 120000));
    EXPECT_EQ (state->getNumRunningSpectrogramTasks(), 0);
}

TEST_F (NonAraGlobalStateTest, ClosingWhileAnAnalysisRunsWaitsForIt)
{
    state->addTrack ("Take");
    writeClip (*state, "long.wav", 20.0);
    state->addClip ("Take", "long.wav", 0.0, 20.0);
    ASSERT_EQ (state->getNumRunningNoteTasks(), 1);

    state.reset();
    EXPECT_EQ (log.linesStartingWith ("NonAra Controller closing").size(), 1);
}

TEST_F (NonAraGlobalStateTest, AModelChosenOrAReanalysisWhileAClipIsAnalysedReachesEveryClip)
{
    struct Case
    {
        const char* what;
        std::function<void (PitchModel&, int index)> change;
        bool anotherModel;
        bool requestsAnalysis;
    };

    const Case cases[] {
        { "another model", [] (PitchModel& m, int index) { m.setPitchAlgoName (index, "grand piano", true); }, true, true },
        { "another model without a re-analysis request",
          [] (PitchModel& m, int index) { m.setPitchAlgoName (index, "grand piano", false); }, true, false },
        { "Re-analyze with the same model", [] (PitchModel& m, int) { m.reanalyseGroup ("Take"); }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gate.reset();
        state = NonAraGlobalState::create();
        state->getSettings().getCaptureFolder().deleteRecursively();

        ASSERT_TRUE (analyseOneClipAndHoldTheNext());
        const auto generalNotes = notesText (model(), "Take|a.wav");
        c.change (model(), takeIndex());

        EXPECT_EQ (state->getNumRunningNoteTasks(), 1) << "the running analysis is not waited for";
        // It answers an older request, so it covers none: a request queues the track at once.
        EXPECT_EQ (state->getNumPendingNoteTasks(), c.requestsAnalysis ? 1 : 0);
        gate.signal();
        ASSERT_TRUE (analysedAll ({ "Take|a.wav", "Take|b.gated" }));

        const auto first = notesText (model(), "Take|a.wav");
        const auto second = notesText (model(), "Take|b.gated");

        if (c.anotherModel)
        {
            ASSERT_NE (first, generalNotes) << "the two models must tell apart on this audio";
        }

        EXPECT_EQ (second, first);

        // The model again with nothing running gives the same notes.
        model().reanalyseGroup ("Take");
        ASSERT_TRUE (analysedAll ({ "Take|a.wav", "Take|b.gated" }));
        EXPECT_EQ (notesText (model(), "Take|a.wav"), first);
        EXPECT_EQ (notesText (model(), "Take|b.gated"), second);
    }
}

TEST_F (NonAraGlobalStateTest, AReanalysisDropsTheAnalysesQueuedBehindTheRunningOne)
{
    ASSERT_TRUE (analyseOneClipAndHoldTheNext());
    ASSERT_TRUE (clipAudio.copyFileTo (state->getClipFile ("c.wav")));
    state->addClip ("Take", "c.wav", 8.0, 2.0);
    ASSERT_EQ (state->getNumPendingNoteTasks(), 1) << "c.wav waits behind b.gated";

    // c.wav's analysis answers the old request: the whole track waits in its place.
    model().reanalyseGroup ("Take");
    EXPECT_EQ (state->getNumPendingNoteTasks(), 1);

    gate.signal();
    ASSERT_TRUE (analysedAll ({ "Take|a.wav", "Take|b.gated", "Take|c.wav" }));
    EXPECT_EQ (log.linesStartingWith ("Audio to MIDI analysis of track Take dropped").size(), 1) << "only the one that ran";
}
} // namespace
