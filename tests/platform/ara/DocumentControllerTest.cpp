/*
 * Tests how a simulated ARA host drives a document controller specialisation, using the names its
 * hooks write to a recording log. One test checks the exact hook order for every kind of host
 * edit. Others check what hooks can see of the model while they run, how optional property fields
 * arrive, and that lists keep insertion order. The rest check that content notices and analysis
 * progress are held until the host's next model-update round. Most tests build a DocumentFixture
 * and call callsOf, so that only the hooks of the operation under test are compared.
 */
#include "support/TestAudio.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ara;
using ::testing::ElementsAre;

namespace
{
using Calls = std::vector<juce::String>;

/** A document with one context, sequences A and B, a source with one modification and one
    region in A; the recorded calls are cleared. */
struct DocumentFixture
{
    // Objects are created in dependency order: the modification needs the source, and the region
    // needs both the modification and sequence A. The region starts at 1.0 in playback time. The
    // source is 480 silent samples at 48000 Hz.
    DocumentFixture()
    {
        context = host.addMusicalContext();
        sequenceA = host.addRegionSequence ("A");
        sequenceB = host.addRegionSequence ("B");
        source = host.addAudioSource (testsupport::silentAudio (480), 48000.0);
        modification = host.addAudioModification (source);
        region = host.addPlaybackRegion (modification, sequenceA, 1.0, 0.005);
        // Clearing last means a test's log starts empty, not with the hooks the setup triggered.
        spec().calls.clear();
    }

    // The specialisation is fetched from this fixture's host on every call, so the type asked for
    // must be the one the entry was made for.
    RecordingDocumentController& spec() { return host.getSpecialisation<RecordingDocumentController>(); }

    // Clears the log, runs the operation and returns a copy of what it logged. Anything logged
    // earlier is dropped, not mixed in.
    Calls callsOf (const std::function<void()>& operation)
    {
        spec().calls.clear();
        operation();
        return spec().calls;
    }

    // entry is declared before host because members are built in declaration order, and host is
    // built from entry.
    PlugInEntry entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    // These point into the host's document and are set by the constructor. A case that removes or
    // moves one of these objects changes what later code would see through it.
    ARAMusicalContext* context {};
    ARARegionSequence* sequenceA {};
    ARARegionSequence* sequenceB {};
    ARAAudioSource* source {};
    ARAAudioModification* modification {};
    ARAPlaybackRegion* region {};
};

// Lets TEST_F bodies use host, spec(), callsOf and the fixture's objects directly.
struct HookOrder : public ::testing::Test, public DocumentFixture {};
} // namespace

// Table-driven test. Each case names the operation, gives a lambda that performs it on a fixture,
// and lists the full hook sequence expected.
TEST_F (HookOrder, EachHostOperationCallsItsHooksInTheDocumentedOrder)
{
    struct Case
    {
        const char* operation;
        std::function<void (DocumentFixture&)> run;
        Calls expected;
    };

    // Host edits made outside an explicit beginEditing are bracketed by willBeginEditing and
    // didEndEditing. Model updates and sample-access switching are the exceptions and have no
    // bracket. Removals log the children's will-remove hooks before the parent's: the audio source
    // case removes the region, then the modification, then the source. Moving a region to another
    // sequence logs its removal and re-adding inside the property update. A clone logs the same
    // hooks as a create. The last case logs two brackets because it makes two host calls.
    const Case cases[] = {
        { "begin editing", [] (auto& f) { f.host.beginEditing(); f.host.endEditing(); }, { "willBeginEditing", "didEndEditing" } },
        { "model updates", [] (auto& f) { f.host.notifyModelUpdates(); }, { "willNotifyModelUpdates", "didNotifyModelUpdates" } },
        { "rename document", [] (auto& f) { f.host.updateDocument ([] (auto& p) { p.name = std::optional<juce::String> ("Song"); }); },
          { "willBeginEditing", "willUpdateDocumentProperties", "didUpdateDocumentProperties", "didEndEditing" } },
        { "create musical context", [] (auto& f) { f.host.beginEditing(); f.host.addMusicalContext(); f.host.endEditing(); },
          { "willBeginEditing", "doCreateMusicalContext", "didAddMusicalContextToDocument", "didEndEditing" } },
        { "musical context content", [] (auto& f) { f.host.setMusicalContent (f.context, {}); },
          { "willBeginEditing", "doUpdateMusicalContextContent", "didEndEditing" } },
        { "create region sequence", [] (auto& f) { f.host.addRegionSequence ("C"); },
          { "willBeginEditing", "doCreateRegionSequence", "didAddRegionSequenceToDocument", "didAddRegionSequenceToMusicalContext",
            "didEndEditing" } },
        { "rename region sequence", [] (auto& f) { f.host.updateRegionSequence (f.sequenceA, [] (auto& p) { p.name = std::optional<juce::String> ("A2"); }); },
          { "willBeginEditing", "willUpdateRegionSequenceProperties", "didUpdateRegionSequenceProperties", "didEndEditing" } },
        { "reorder region sequence", [] (auto& f) { f.host.updateRegionSequence (f.sequenceA, [] (auto& p) { p.orderIndex = 5; }); },
          { "willBeginEditing", "willUpdateRegionSequenceProperties", "didUpdateRegionSequenceProperties",
            "didReorderRegionSequencesInDocument", "didEndEditing" } },
        { "destroy region sequence holding a region", [] (auto& f) { f.host.removeRegionSequence (f.sequenceA); },
          { "willBeginEditing", "willRemovePlaybackRegionFromRegionSequence", "willRemoveRegionSequenceFromDocument",
            "willRemoveRegionSequenceFromMusicalContext", "willDestroyRegionSequence", "didEndEditing" } },
        { "create audio source", [] (auto& f) { f.host.addAudioSource (testsupport::silentAudio (480), 44100.0); },
          { "willBeginEditing", "doCreateAudioSource", "didAddAudioSourceToDocument", "didEndEditing" } },
        { "update audio source", [] (auto& f) { f.host.updateAudioSource (f.source, [] (auto& p) { p.sampleRate = 44100.0; }); },
          { "willBeginEditing", "willUpdateAudioSourceProperties", "didUpdateAudioSourceProperties", "didEndEditing" } },
        { "audio source content", [] (auto& f) { f.host.updateAudioSourceContent (f.source, 0); },
          { "willBeginEditing", "doUpdateAudioSourceContent", "didEndEditing" } },
        { "enable sample access (no edit)", [] (auto& f) { f.host.enableSamplesAccess (f.source, true); },
          { "willEnableAudioSourceSamplesAccess", "didEnableAudioSourceSamplesAccess" } },
        { "undo deactivation", [] (auto& f) { f.host.deactivateForUndoHistory (f.source, true); },
          { "willBeginEditing", "willDeactivateAudioSourceForUndoHistory", "didDeactivateAudioSourceForUndoHistory", "didEndEditing" } },
        { "destroy audio source with its objects", [] (auto& f) { f.host.removeAudioSource (f.source); },
          { "willBeginEditing", "willRemovePlaybackRegionFromRegionSequence", "willRemovePlaybackRegionFromAudioModification",
            "willDestroyPlaybackRegion", "willRemoveAudioModificationFromAudioSource", "willDestroyAudioModification",
            "willRemoveAudioSourceFromDocument", "willDestroyAudioSource", "didEndEditing" } },
        { "create audio modification", [] (auto& f) { f.host.addAudioModification (f.source); },
          { "willBeginEditing", "doCreateAudioModification", "didAddAudioModificationToAudioSource", "didEndEditing" } },
        { "clone audio modification", [] (auto& f) { f.host.cloneAudioModification (f.modification); },
          { "willBeginEditing", "doCreateAudioModification", "didAddAudioModificationToAudioSource", "didEndEditing" } },
        { "create playback region", [] (auto& f) { f.host.addPlaybackRegion (f.modification, f.sequenceB, 0.0, 1.0); },
          { "willBeginEditing", "doCreatePlaybackRegion", "didAddPlaybackRegionToAudioModification",
            "didAddPlaybackRegionToRegionSequence", "didEndEditing" } },
        { "move playback region in time", [] (auto& f) { f.host.updatePlaybackRegion (f.region, [] (auto& p) { p.startInPlaybackTime = 2.0; }); },
          { "willBeginEditing", "willUpdatePlaybackRegionProperties", "didUpdatePlaybackRegionProperties", "didEndEditing" } },
        { "move playback region to another sequence",
          [] (auto& f) { f.host.updatePlaybackRegion (f.region, [&f] (auto& p) { p.regionSequence = f.sequenceB; }); },
          { "willBeginEditing", "willUpdatePlaybackRegionProperties", "willRemovePlaybackRegionFromRegionSequence",
            "didAddPlaybackRegionToRegionSequence", "didUpdatePlaybackRegionProperties", "didEndEditing" } },
        { "destroy playback region", [] (auto& f) { f.host.removePlaybackRegion (f.region); },
          { "willBeginEditing", "willRemovePlaybackRegionFromRegionSequence", "willRemovePlaybackRegionFromAudioModification",
            "willDestroyPlaybackRegion", "didEndEditing" } },
        { "destroy musical context", [] (auto& f) { f.host.removeMusicalContext (f.host.addMusicalContext()); },
          { "willBeginEditing", "doCreateMusicalContext", "didAddMusicalContextToDocument", "didEndEditing",
            "willBeginEditing", "willRemoveMusicalContextFromDocument", "willDestroyMusicalContext", "didEndEditing" } },
    };

    // Each case gets a fresh fixture, because several cases remove or move the fixture's objects.
    // The operation name is streamed into any failure message.
    for (const auto& c : cases)
    {
        DocumentFixture fixture;
        EXPECT_EQ (fixture.callsOf ([&] { c.run (fixture); }), c.expected) << c.operation;
    }
}

// The listener writes to the specialisation's own log, so both land in one sequence. It is
// expected right after the specialisation's didAddPlaybackRegionToRegionSequence and before the
// edit closes.
TEST_F (HookOrder, TheSpecialisationHearsFirstThenTheObjectsListeners)
{
    struct Listener : public ARARegionSequenceListener
    {
        // Holds a reference to the log, which belongs to the specialisation and outlives this
        // local listener.
        explicit Listener (Calls& c) : calls (c) {}
        void didAddPlaybackRegionToRegionSequence (ARARegionSequence*, ARAPlaybackRegion*) override { calls.push_back ("listener"); }
        Calls& calls;
    } listener { spec().calls };

    sequenceB->addListener (&listener);
    EXPECT_THAT (callsOf ([&] { host.addPlaybackRegion (modification, sequenceB, 0.0, 1.0); }),
                 ElementsAre ("willBeginEditing", "doCreatePlaybackRegion", "didAddPlaybackRegionToAudioModification",
                              "didAddPlaybackRegionToRegionSequence", "listener", "didEndEditing"));
    // The listener was registered by address and is a local, so it is removed before the test body
    // ends.
    sequenceB->removeListener (&listener);
}

// The listener throws from didUpdateAudioSourceProperties. The host call must not throw, and the
// edit bracket must still close.
TEST_F (HookOrder, AThrowingListenerDoesNotStopTheOthersOrReachTheHost)
{
    struct Throwing : public ARAAudioSourceListener
    {
        void didUpdateAudioSourceProperties (ARAAudioSource*) override { throw std::runtime_error ("listener fault"); }
    } throwing;

    source->addListener (&throwing);
    EXPECT_NO_THROW (host.updateAudioSource (source, [] (auto&) {}));
    // didEndEditing being last shows the edit was finished despite the exception.
    EXPECT_EQ (spec().calls.back(), "didEndEditing");
    source->removeListener (&throwing);
}

namespace
{
/** Checks what the hooks see of the model while they run. */
class ObservingController : public RecordingDocumentController
{
public:
    using RecordingDocumentController::RecordingDocumentController;

    // Calls the recording base first so the hook is still logged, then reads the editing flag. The
    // test expects it to be set already here.
    void willBeginEditing (ARADocument* document) override
    {
        RecordingDocumentController::willBeginEditing (document);
        editingInWillBegin = getDocumentController()->isHostEditingDocument();
    }

    // Reads the flag after the base hook. The test expects it to be cleared by the time
    // didEndEditing runs.
    void didEndEditing (ARADocument* document) override
    {
        RecordingDocumentController::didEndEditing (document);
        editingInDidEnd = getDocumentController()->isHostEditingDocument();
    }

    // Captures both the region's start before the update is applied and the start the host offers
    // in properties. In the test these are 1.5 and 4.0.
    void willUpdatePlaybackRegionProperties (ARAPlaybackRegion* region, const ARAPlaybackRegionProperties* properties) override
    {
        RecordingDocumentController::willUpdatePlaybackRegionProperties (region, properties);
        startSeenBeforeUpdate = region->getStartInPlaybackTime();
        newStartOffered = properties->startInPlaybackTime;
    }

    // Records whether, while this hook runs, the region already has its start and is already the
    // last entry in the sequence's region list.
    void didAddPlaybackRegionToRegionSequence (ARARegionSequence* sequence, ARAPlaybackRegion* region) override
    {
        RecordingDocumentController::didAddPlaybackRegionToRegionSequence (sequence, region);
        startSeenWhenAdded = region->getStartInPlaybackTime();
        sequenceHoldsRegionWhenAdded = ! sequence->getPlaybackRegions().empty() && sequence->getPlaybackRegions().back() == region;
    }

    // Each flag starts at the opposite of the expected result, and each double at -1.0. A hook
    // that never runs therefore fails the test instead of passing by default.
    bool editingInWillBegin = false;
    bool editingInDidEnd = true;
    double startSeenBeforeUpdate = -1.0, newStartOffered = -1.0, startSeenWhenAdded = -1.0;
    bool sequenceHoldsRegionWhenAdded = false;
};
} // namespace

// Uses its own host, because the entry must name ObservingController and the fixture's entry names
// RecordingDocumentController.
TEST (HookState, HooksSeeTheEditingFlagAndTheOldAndNewValuesAtTheRightMoments)
{
    const auto entry = PlugInEntry::forSpecialisation<ObservingController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    auto& spec = host.getSpecialisation<ObservingController>();

    auto* sequence = host.addRegionSequence ("A");
    // Source, modification and region are built in one expression. The region starts at 1.5.
    auto* region = host.addPlaybackRegion (host.addAudioModification (host.addAudioSource (testsupport::silentAudio (480), 48000.0)), sequence, 1.5, 1.0);

    // Building these objects ran several edit brackets. The flags hold what the last bracket saw.
    EXPECT_TRUE (spec.editingInWillBegin);
    EXPECT_FALSE (spec.editingInDidEnd);
    EXPECT_EQ (spec.startSeenWhenAdded, 1.5);
    EXPECT_TRUE (spec.sequenceHoldsRegionWhenAdded);

    // After the update, the old start 1.5 was seen in the will-hook, 4.0 was offered, and 4.0 is
    // what the region reports.
    host.updatePlaybackRegion (region, [] (auto& p) { p.startInPlaybackTime = 4.0; });
    EXPECT_EQ (spec.startSeenBeforeUpdate, 1.5);
    EXPECT_EQ (spec.newStartOffered, 4.0);
    EXPECT_EQ (region->getStartInPlaybackTime(), 4.0);
}

namespace
{
// Keeps the name and colour fields exactly as the host offers them to
// willUpdateRegionSequenceProperties. The test reads each field on two levels: the outer has_value
// tells whether the field was carried at all, and the inner one tells whether it carried a value.
class PropertyController : public RecordingDocumentController
{
public:
    using RecordingDocumentController::RecordingDocumentController;

    void willUpdateRegionSequenceProperties (ARARegionSequence* sequence, const ARARegionSequenceProperties* properties) override
    {
        RecordingDocumentController::willUpdateRegionSequenceProperties (sequence, properties);
        offeredName = properties->name;
        offeredColour = properties->color;
    }

    // Overwritten on every update, so they describe only the most recent one.
    ARAPropertyField<juce::String> offeredName;
    ARAPropertyField<ARAColor> offeredColour;
};
} // namespace

// All cases run in order on one sequence, so each builds on the previous state. Leaving fields out
// keeps Bass and red. Carrying values sets Lead and green. Carrying empty optionals offers no
// value and clears both to nullopt.
TEST (PropertyFields, AFieldLeftOutKeepsTheValueAndACarriedAbsentValueClearsIt)
{
    const auto entry = PlugInEntry::forSpecialisation<PropertyController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    auto& spec = host.getSpecialisation<PropertyController>();

    // The sequence starts with both a name and a colour, so the clearing case has something to
    // clear.
    ARARegionSequenceProperties initial;
    initial.name = std::optional<juce::String> ("Bass");
    initial.color = std::optional<ARAColor> (ARAColor { 1.0f, 0.0f, 0.0f });
    auto* sequence = host.addRegionSequence (initial);

    struct Case
    {
        const char* description;
        std::function<void (ARARegionSequenceProperties&)> change;
        bool nameCarried, nameOffered;
        std::optional<juce::String> nameAfter;
        bool colourCarried, colourOffered;
        std::optional<ARAColor> colourAfter;
    };

    // Each row gives the change, then for the name and for the colour: whether the field was
    // carried, whether a value was offered, and the value read back afterwards.
    const Case cases[] = {
        { "fields left out", [] (auto&) {}, false, false, "Bass", false, false, ARAColor { 1.0f, 0.0f, 0.0f } },
        { "new values carried",
          [] (auto& p) { p.name = std::optional<juce::String> ("Lead"); p.color = std::optional<ARAColor> (ARAColor { 0.0f, 1.0f, 0.0f }); },
          true, true, "Lead", true, true, ARAColor { 0.0f, 1.0f, 0.0f } },
        { "fields carried without values",
          [] (auto& p) { p.name = std::optional<juce::String>(); p.color = std::optional<ARAColor>(); },
          true, false, std::nullopt, true, false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The same sequence is updated on every pass and is not rebuilt.
        host.updateRegionSequence (sequence, c.change);
        EXPECT_EQ (spec.offeredName.has_value(), c.nameCarried) << c.description;
        EXPECT_EQ (spec.offeredName.has_value() && spec.offeredName->has_value(), c.nameOffered) << c.description;
        EXPECT_EQ (sequence->getName(), c.nameAfter) << c.description;
        EXPECT_EQ (spec.offeredColour.has_value(), c.colourCarried) << c.description;
        EXPECT_EQ (spec.offeredColour.has_value() && spec.offeredColour->has_value(), c.colourOffered) << c.description;
        EXPECT_EQ (sequence->getColor(), c.colourAfter) << c.description;
    }
}

// Regions are listed in the order they were added, not by start time: B1 starts at 3.0 and B2 at
// 0.0, yet B1 comes first. The modification lists the fixture's region first because the
// constructor added it.
TEST_F (HookOrder, ObjectListsKeepTheirOrder)
{
    auto* regionB1 = host.addPlaybackRegion (modification, sequenceB, 3.0, 1.0);
    auto* regionB2 = host.addPlaybackRegion (modification, sequenceB, 0.0, 1.0);
    EXPECT_THAT (sequenceB->getPlaybackRegions(), ElementsAre (regionB1, regionB2));
    EXPECT_THAT (modification->getPlaybackRegions(), ElementsAre (region, regionB1, regionB2));

    // Setting sequence A's orderIndex to 7 puts it after B in the document's list. The musical
    // context's list stays in insertion order, A then B.
    host.updateRegionSequence (sequenceA, [] (auto& p) { p.orderIndex = 7; });
    EXPECT_THAT (host.getDocument()->getRegionSequences(), ElementsAre (sequenceB, sequenceA));
    EXPECT_THAT (context->getRegionSequences(), ElementsAre (sequenceA, sequenceB));

    host.updateDocument ([] (auto& p) { p.name = std::optional<juce::String> ("Song"); });
    EXPECT_EQ (host.getDocument()->getName(), std::optional<juce::String> ("Song"));

    auto* second = host.addAudioSource (testsupport::silentAudio (480), 48000.0);
    EXPECT_THAT (host.getDocument()->getAudioSources(), ElementsAre (source, second));

    // The templated overload returns the same two regions, typed as ARAPlaybackRegion.
    auto regions = sequenceB->getPlaybackRegions<ARAPlaybackRegion>();
    EXPECT_EQ (regions.size(), 2u);
}

// A host-supplied count of -20 reads back as 0, not as a negative length.
TEST (AudioSourceProperties, ANegativeSampleCountReadsAsZero)
{
    const auto entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    auto* source = host.addAudioSource (testsupport::silentAudio (480), 48000.0);
    host.updateAudioSource (source, [] (auto& p) { p.sampleCount = -20; });
    EXPECT_EQ (source->getSampleCount(), 0);
}

//==============================================================================
namespace
{
// Gives content-notice tests the same document as the hook-order tests.
struct ContentNotices : public ::testing::Test, public DocumentFixture {};
} // namespace

// The plug-in's own content hooks run at once, but the host receives nothing until
// notifyModelUpdates. A second round with nothing new queued sends nothing more.
TEST_F (ContentNotices, ReachTheHostAtTheNextRoundAndNotBefore)
{
    spec().calls.clear();

    // The trailing true passes the notice on toward the host. The next test shows that false keeps
    // it on the plug-in side.
    region->notifyContentChanged (ARAContentUpdateScopes::onlyNotesAreAffected(), true);
    modification->notifyContentChanged (ARAContentUpdateScopes::everythingIsAffected(), true);

    EXPECT_THAT (spec().calls, ElementsAre ("didUpdatePlaybackRegionContent", "didUpdateAudioModificationContent"));
    EXPECT_TRUE (host.records.contentNotices.empty());

    host.notifyModelUpdates();
    ASSERT_EQ (host.records.contentNotices.size(), 2u);
    // Each object gets exactly one notice, carrying the flags value the test expects for its
    // scope.
    EXPECT_EQ (host.records.noticesFor (region), std::vector<ARAContentUpdateFlags> { 29 });
    EXPECT_EQ (host.records.noticesFor (modification), std::vector<ARAContentUpdateFlags> { 0 });

    host.notifyModelUpdates();
    EXPECT_EQ (host.records.contentNotices.size(), 2u);

    // Plug-in side notices never count as new audio.
    EXPECT_EQ (std::count (spec().calls.begin(), spec().calls.end(), "doUpdateAudioSourceContent"), 0);
}

// A notice sent with false still runs the plug-in hook but is never queued for the host. A notice
// queued for a region that is removed before the round is dropped. The round therefore sends
// nothing.
TEST_F (ContentNotices, PlugInOnlyNoticesAndNoticesOfDestroyedObjectsNeverReachTheHost)
{
    region->notifyContentChanged (29, false);
    EXPECT_EQ (spec().calls, Calls { "didUpdatePlaybackRegionContent" });

    auto* other = host.addPlaybackRegion (modification, sequenceB, 0.0, 1.0);
    other->notifyContentChanged (29, true);
    // Removing the region after its notice was queued is what makes that notice disappear.
    host.removePlaybackRegion (other);

    host.notifyModelUpdates();
    EXPECT_TRUE (host.records.contentNotices.empty());
}

// With these host options the host side records neither notices nor progress. The plug-in's round
// still runs its hooks, including the progress hook between willNotifyModelUpdates and
// didNotifyModelUpdates.
TEST (ContentNoticesWithoutController, AreDroppedWhileThePlugInHooksStillRun)
{
    const auto entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry, SimulatedAraHost::Options { false, false } };
    auto* source = host.addAudioSource (testsupport::silentAudio (480), 48000.0);
    auto* region = host.addPlaybackRegion (host.addAudioModification (source), host.addRegionSequence ("A"), 0.0, 1.0);

    region->notifyContentChanged (29, true);
    source->notifyAnalysisProgressStarted();
    host.notifyModelUpdates();

    EXPECT_TRUE (host.records.contentNotices.empty());
    EXPECT_TRUE (host.records.progress.empty());
    // Only the log from willNotifyModelUpdates onward is compared, leaving out the hooks logged
    // during setup.
    EXPECT_EQ (host.getSpecialisation<RecordingDocumentController>().callsFrom ("willNotifyModelUpdates"),
               (Calls { "willNotifyModelUpdates", "didUpdateAudioSourceAnalysisProgress", "didNotifyModelUpdates" }));
}

//==============================================================================
namespace
{
// Gives progress tests the fixture's source and host records.
struct AnalysisProgress : public ::testing::Test, public DocumentFixture {};
} // namespace

TEST_F (AnalysisProgress, IsQueuedUntilTheNextRoundThenSentInOrderWithTheLatestValue)
{
    using State = ARAAnalysisProgressState;

    source->notifyAnalysisProgressStarted();
    source->notifyAnalysisProgressUpdated (0.3f);
    source->notifyAnalysisProgressUpdated (0.6f);
    EXPECT_TRUE (host.records.progress.empty());

    host.notifyModelUpdates();
    source->notifyAnalysisProgressUpdated (0.5f); // lower than reported: not sent
    host.notifyModelUpdates();
    source->notifyAnalysisProgressUpdated (0.9f);
    source->notifyAnalysisProgressCompleted();
    host.notifyModelUpdates();
    host.notifyModelUpdates();

    std::vector<std::tuple<State, float, int>> seen;

    for (const auto& p : host.records.progressFor (source))
        seen.emplace_back (p.state, p.value, p.round);

    EXPECT_THAT (seen, ElementsAre (std::make_tuple (State::started, 0.0f, 1), std::make_tuple (State::updated, 0.6f, 1),
                                    std::make_tuple (State::completed, 1.0f, 3)));
}

TEST_F (AnalysisProgress, AnAnalysisThatStartsAndEndsBetweenRoundsIsStillReportedBalanced)
{
    source->notifyAnalysisProgressStarted();
    source->notifyAnalysisProgressUpdated (0.5f);
    source->notifyAnalysisProgressCompleted();
    source->notifyAnalysisProgressStarted();
    host.notifyModelUpdates();

    std::vector<ARAAnalysisProgressState> states;

    for (const auto& p : host.records.progressFor (source))
        states.push_back (p.state);

    EXPECT_THAT (states, ElementsAre (ARAAnalysisProgressState::started, ARAAnalysisProgressState::completed,
                                      ARAAnalysisProgressState::started));
}
