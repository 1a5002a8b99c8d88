// Which analyses the ARA document controller queues and when it starts them: requests a
// running or waiting task already covers, one note task and five spectrogram tasks at a
// time, nothing while the host edits, a source without sample access holding its queue, and
// a re-analysis dropping the track's waiting tasks.

#include "support/MessageLoop.h"
#include "support/analysis/RecordingPitchModelListener.h"
#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testara;

namespace
{
/** A document whose analyses wait at a gate in their first read of the host's audio, so
    that a test decides what runs and what waits. finishAll lets them all end at once. */
struct GatedDocument
{
    GatedDocument()
    {
        host.addMusicalContext();
        model().addListener (&heard);
    }

    ~GatedDocument()
    {
        finishAll();
        model().removeListener (&heard);
    }

    ZernoDocumentController& controller() { return host.getSpecialisation<ZernoDocumentController>(); }
    PitchModel& model() { return controller().getPitchModel(); }

    ara::ARAAudioSource* addSource()
    {
        juce::AudioBuffer<float> tone (1, 12000);

        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (0.05 * i));

        auto* source = host.addAudioSource (std::move (tone), 48000.0);
        host.enableSamplesAccess (source, true);
        host.setDuringAudioRead (source, [this] { gate.wait(); });
        sources.push_back (source);
        return source;
    }

    /** A region of a quarter of a second, over a new source unless one is given. */
    ara::ARAPlaybackRegion* addRegion (ara::ARARegionSequence* sequence, ara::ARAAudioSource* source = nullptr)
    {
        const auto start = (double) sequence->getPlaybackRegions().size();
        return host.addPlaybackRegion (host.addAudioModification (source != nullptr ? source : addSource()), sequence, start, 0.25);
    }

    /** The tracks of the analyses started so far, in order. */
    std::vector<juce::String> started (const juce::String& taskName = "AudioToMidi") const
    {
        std::vector<juce::String> tracks;
        const auto prefix = "analysisStarted " + taskName + " ";

        for (const auto& call : heard.calls)
            if (juce::String (call).startsWith (prefix))
                tracks.push_back (juce::String (call).fromFirstOccurrenceOf (prefix, false, false));

        return tracks;
    }

    /** Every analysis waiting or running is let through (its reads fail, so it ends at once)
        and collected. Each takes a second or so here, many more on a loaded machine: the wait
        goes on while analyses start, read and report to the host. */
    bool finishAll()
    {
        for (auto* source : sources)
            host.setAudioReadsFail (source, true);

        gate.signal();
        return support::pumpMessagesWhileProgressing ([this]
        {
            host.notifyModelUpdates();
            return ! controller().hasQueuedOrRunningTasks();
        }, [this] { return heard.calls.size() + host.records.progress.size() + (size_t) host.records.audioReads.load(); }, 60000);
    }

    // The analyses' reads wait at the gate: it outlives the host, which waits for them.
    juce::WaitableEvent gate { true };
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    RecordingPitchModelListener heard;
    std::vector<ara::ARAAudioSource*> sources;
};
} // namespace

TEST (ZernoDocumentControllerQueue, RequestsThatARunningOrWaitingTaskCoversQueueNothing)
{
    struct Case
    {
        const char* name;
        std::function<void (GatedDocument&, ara::ARARegionSequence* bass, ara::ARARegionSequence* keys)> requests;
        std::vector<juce::String> started;
    };

    const Case cases[] {
        { "the same region twice while its task waits",
          [] (auto& doc, auto* bass, auto* keys)
          {
              auto* region = doc.addRegion (bass);
              doc.controller().queueAudioToMidiTask (keys, doc.addRegion (keys));
              doc.controller().queueAudioToMidiTask (bass, region);
              doc.controller().queueAudioToMidiTask (bass, region);
          },
          { "Keys", "Bass" } },
        { "the whole track while a task for one of its regions runs",
          [] (auto& doc, auto* bass, auto*)
          {
              auto* region = doc.addRegion (bass);
              doc.addRegion (bass);
              doc.controller().queueAudioToMidiTask (bass, region);
              doc.controller().queueAudioToMidiTask (bass, nullptr);
          },
          { "Bass" } },
        { "a region while a task for its whole track runs",
          [] (auto& doc, auto* bass, auto*)
          {
              doc.addRegion (bass);
              auto* second = doc.addRegion (bass);
              doc.controller().queueAudioToMidiTask (bass, nullptr);
              doc.controller().queueAudioToMidiTask (bass, second);
          },
          { "Bass" } },
        { "a region whose source the running task reads",
          [] (auto& doc, auto* bass, auto*)
          {
              auto* first = doc.addRegion (bass);
              auto* sameSource = doc.addRegion (bass, first->getAudioModification()->getAudioSource());
              doc.controller().queueAudioToMidiTask (bass, first);
              doc.controller().queueAudioToMidiTask (bass, sameSource);
          },
          { "Bass" } },
        { "another source of the running track waits behind the other track's task",
          [] (auto& doc, auto* bass, auto* keys)
          {
              auto* first = doc.addRegion (bass);
              auto* second = doc.addRegion (bass);
              doc.controller().queueAudioToMidiTask (bass, first);
              doc.controller().queueAudioToMidiTask (keys, doc.addRegion (keys));
              doc.controller().queueAudioToMidiTask (bass, second);
          },
          { "Bass", "Keys", "Bass" } },
        { "the whole track again while a waiting task covers all its regions",
          [] (auto& doc, auto* bass, auto* keys)
          {
              doc.addRegion (bass);
              doc.controller().queueAudioToMidiTask (keys, doc.addRegion (keys));
              doc.controller().queueAudioToMidiTask (bass, nullptr);
              doc.controller().queueAudioToMidiTask (bass, nullptr);
          },
          { "Keys", "Bass", "Bass" } },
        { "a region whose source another track's waiting task reads",
          [] (auto& doc, auto* bass, auto* keys)
          {
              auto* drums = doc.host.addRegionSequence ("Drums");
              auto* keysRegion = doc.addRegion (keys);
              doc.controller().queueAudioToMidiTask (drums, doc.addRegion (drums));
              doc.controller().queueAudioToMidiTask (keys, keysRegion);
              doc.controller().queueAudioToMidiTask (bass, doc.addRegion (bass, keysRegion->getAudioModification()->getAudioSource()));
          },
          { "Drums", "Keys", "Bass" } },
    };

    for (const auto& c : cases)
    {
        GatedDocument doc;
        auto* bass = doc.host.addRegionSequence ("Bass");
        auto* keys = doc.host.addRegionSequence ("Keys");
        c.requests (doc, bass, keys);
        ASSERT_TRUE (doc.finishAll()) << c.name;
        EXPECT_EQ (doc.started(), c.started) << c.name;
    }
}

TEST (ZernoDocumentControllerQueue, OneNoteTaskAndFiveSpectrogramTasksRunAtATimeAndNoneStartsWhileTheHostEdits)
{
    GatedDocument doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    std::vector<ara::ARAPlaybackRegion*> regions;

    for (int i = 0; i < 7; ++i)
        regions.push_back (doc.addRegion (bass));

    for (auto* region : regions)
    {
        doc.controller().queueAudioToMidiTask (bass, region);
        doc.controller().queueSpectrogramTask (bass, region);
    }

    EXPECT_EQ (doc.started().size(), 1u);
    EXPECT_EQ (doc.started ("Spectrogram").size(), 5u);
    EXPECT_TRUE (doc.controller().isAnalyzingNotes ("Bass"));

    ASSERT_TRUE (doc.finishAll());
    EXPECT_EQ (doc.started().size(), 7u);
    EXPECT_EQ (doc.started ("Spectrogram").size(), 7u);

    // While the host edits, a request waits; the end of the edit starts it.
    auto* keys = doc.host.addRegionSequence ("Keys");
    auto* region = doc.addRegion (keys);
    doc.host.beginEditing();
    doc.controller().queueAudioToMidiTask (keys, region);
    doc.controller().queueSpectrogramTask (keys, region);
    EXPECT_EQ (doc.started().size(), 7u);
    EXPECT_EQ (doc.started ("Spectrogram").size(), 7u);
    doc.host.endEditing();
    EXPECT_EQ (doc.started().back(), "Keys");
    EXPECT_EQ (doc.started ("Spectrogram").back(), "Keys");
}

TEST (ZernoDocumentControllerQueue, AFrontTaskWhoseSourceHasNoSampleAccessHoldsTheQueueUntilAccessReturns)
{
    GatedDocument doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    auto* keys = doc.host.addRegionSequence ("Keys");
    auto* bassRegion = doc.addRegion (bass);
    auto* keysRegion = doc.addRegion (keys);
    auto* bassSource = bassRegion->getAudioModification()->getAudioSource();

    doc.host.enableSamplesAccess (bassSource, false);
    doc.controller().queueAudioToMidiTask (bass, bassRegion);
    doc.controller().queueAudioToMidiTask (keys, keysRegion);
    EXPECT_TRUE (doc.started().empty()) << "the task behind waits too";
    EXPECT_TRUE (doc.host.getDocumentController()->isAudioSourceContentAnalysisIncomplete (bassSource, ara::ARAContentType::notes));

    doc.host.enableSamplesAccess (bassSource, true);
    EXPECT_EQ (doc.started(), std::vector<juce::String> { "Bass" });
    ASSERT_TRUE (doc.finishAll());
    EXPECT_EQ (doc.started(), (std::vector<juce::String> { "Bass", "Keys" }));
    EXPECT_FALSE (doc.host.getDocumentController()->isAudioSourceContentAnalysisIncomplete (bassSource, ara::ARAContentType::notes));
}

TEST (ZernoDocumentControllerQueue, ATaskDoesNotStartForASourceWhoseSampleAccessIsBeingSwitchedOff)
{
    GatedDocument doc;
    auto* bass = doc.host.addRegionSequence ("Bass");
    auto* keys = doc.host.addRegionSequence ("Keys");
    auto* bassRegion = doc.addRegion (bass);
    auto* keysRegion = doc.addRegion (keys);
    auto* keysSource = keysRegion->getAudioModification()->getAudioSource();

    // A task for Keys waits behind a running one, which is then cancelled: nothing runs,
    // and the Keys task could start at the next attempt.
    doc.controller().queueAudioToMidiTask (bass, bassRegion);
    doc.controller().queueAudioToMidiTask (keys, keysRegion);
    doc.host.setAudioReadsFail (bassRegion->getAudioModification()->getAudioSource(), true);
    doc.gate.signal();
    doc.controller().cancelAudioToMidiTasksForAudioSource (bassRegion->getAudioModification()->getAudioSource());
    doc.gate.reset();
    ASSERT_FALSE (doc.controller().isAnalyzingNotes ("Bass"));
    ASSERT_TRUE (doc.controller().hasQueuedOrRunningTasks());

    // That attempt comes as the host switches the Keys source's access off: it must not
    // start a task only for its reads to fail.
    doc.host.enableSamplesAccess (keysSource, false);
    EXPECT_FALSE (doc.controller().isAnalyzingNotes ("Keys"));
    EXPECT_EQ (doc.started(), std::vector<juce::String> { "Bass" });

    doc.host.enableSamplesAccess (keysSource, true);
    EXPECT_TRUE (doc.controller().isAnalyzingNotes ("Keys"));
}

TEST (ZernoDocumentControllerQueue, AReanalysisDropsTheTasksQueuedBehindTheRunningOne)
{
    GatedDocument doc;
    const OpenEditor editor (doc.controller()); // a re-analysis asks only while an editor is open
    auto* bass = doc.host.addRegionSequence ("Bass");
    auto* running = doc.addRegion (bass);
    auto* waiting = doc.addRegion (bass);
    doc.controller().queueAudioToMidiTask (bass, running);
    doc.controller().queueAudioToMidiTask (bass, waiting);

    // The waiting task answers the old request: the whole track waits in its place, at once,
    // since the running one answers the old request too and covers nothing.
    doc.model().reanalyseGroup ("Bass");
    EXPECT_TRUE (doc.host.getDocumentController()->isAudioSourceContentAnalysisIncomplete (
        waiting->getAudioModification()->getAudioSource(), ara::ARAContentType::notes));

    ASSERT_TRUE (doc.finishAll());
    EXPECT_EQ (doc.started(), (std::vector<juce::String> { "Bass", "Bass" }));
}
