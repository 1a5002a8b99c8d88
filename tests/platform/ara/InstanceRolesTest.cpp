/*
 * Tests that a plug-in instance bound by the simulated host gets the playback renderer, editor
 * renderer and editor view its role flags grant. It also checks that renderer regions can change
 * only while the renderer is not prepared, how processing uses the renderers, and how the editor
 * view and the host playback controller pass calls along. RendererController makes the document
 * controller create RecordingPlaybackRenderer, which logs region changes, prepare and release into
 * a list kept in the controller. CountingInstance counts didBindToARA to show that an instance
 * binds only once.
 */
#include "platform/ara/AudioProcessorEditorARAExtension.h"
#include "support/ara/RecordingDocumentController.h"
#include "support/ara/SimulatedAraHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ara;
using ::testing::ElementsAre;

namespace
{
using Calls = std::vector<juce::String>;

// Each region hook logs the region count at the moment the hook runs. "willAdd 0" then "didAdd 1"
// shows the list changes between the will and did hooks.
class RecordingPlaybackRenderer : public ARAPlaybackRenderer
{
public:
    RecordingPlaybackRenderer (DocumentController* controller, Calls& log) : ARAPlaybackRenderer (controller), calls (log) {}

    void willAddPlaybackRegion (ARAPlaybackRegion*) override    { calls.push_back ("willAdd " + juce::String (getPlaybackRegions().size())); }
    void didAddPlaybackRegion (ARAPlaybackRegion*) override     { calls.push_back ("didAdd " + juce::String (getPlaybackRegions().size())); }
    void willRemovePlaybackRegion (ARAPlaybackRegion*) override { calls.push_back ("willRemove " + juce::String (getPlaybackRegions().size())); }
    void didRemovePlaybackRegion (ARAPlaybackRegion*) override  { calls.push_back ("didRemove " + juce::String (getPlaybackRegions().size())); }

    // Logs entries such as "prepare 44100 256 2", with " offline" added when the host asks for
    // always-non-realtime processing.
    void prepareToPlay (double rate, int block, int channels, juce::AudioProcessor::ProcessingPrecision, AlwaysNonRealtime offline) override
    {
        calls.push_back ("prepare " + juce::String (rate) + " " + juce::String (block) + " " + juce::String (channels)
                         + (offline == AlwaysNonRealtime::yes ? " offline" : ""));
    }

    void releaseResources() override { calls.push_back ("release"); }

    // Clears the buffer, writes 1.0 at channel 0 sample 0 as a mark the processing test checks,
    // and returns true.
    bool processBlock (juce::AudioBuffer<float>& buffer, juce::AudioProcessor::Realtime, const juce::AudioPlayHead::PositionInfo&) noexcept override
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        return true;
    }

    // Refers to the rendererCalls list of the controller that created this renderer.
    Calls& calls;
};

class RendererController : public RecordingDocumentController
{
public:
    using RecordingDocumentController::RecordingDocumentController;

    // Every renderer this controller creates writes to the same rendererCalls list.
    std::unique_ptr<ARAPlaybackRenderer> doCreatePlaybackRenderer() override
    {
        return std::make_unique<RecordingPlaybackRenderer> (getDocumentController(), rendererCalls);
    }

    Calls rendererCalls;
};

class CountingInstance : public AudioProcessorARAExtension
{
public:
    int bindings = 0;

private:
    // Called by the extension when binding completes; a second count would show a repeated
    // binding.
    void didBindToARA() noexcept override { ++bindings; }
};

struct InstanceRoles : public ::testing::Test
{
    // Two regions on one sequence and modification, both starting at 0.0, so each can be added to
    // or removed from a renderer separately.
    InstanceRoles()
    {
        auto* sequence = host.addRegionSequence ("A");
        auto* modification = host.addAudioModification (host.addAudioSource (juce::AudioBuffer<float> (1, 48), 48000.0));
        first = host.addPlaybackRegion (modification, sequence, 0.0, 0.001);
        second = host.addPlaybackRegion (modification, sequence, 0.0, 0.001);
    }

    RendererController& spec() { return host.getSpecialisation<RendererController>(); }

    PlugInEntry entry = PlugInEntry::forSpecialisation<RendererController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost host { entry };
    ARAPlaybackRegion* first {};
    ARAPlaybackRegion* second {};
};
} // namespace

// All roles give all three objects. The playback role alone gives only a playback renderer.
// editorRenderer together with editorView gives those two. Zero gives none, yet binding still
// succeeds. Binding the same instance again is refused.
TEST_F (InstanceRoles, AnInstanceGetsTheRoleObjectsOfItsAssignedRoles)
{
    struct Case { ARAPlugInInstanceRoleFlags roles; bool playback, editorRenderer, editorView; };
    const Case cases[] = {
        { PlugInInstanceRole::all, true, true, true },
        { PlugInInstanceRole::playbackRenderer, true, false, false },
        { PlugInInstanceRole::editorRenderer | PlugInInstanceRole::editorView, false, true, true },
        { 0, false, false, false },
    };

    for (const auto& c : cases)
    {
        CountingInstance instance;
        EXPECT_FALSE (instance.isBoundToARA());
        ASSERT_TRUE (host.bind (instance, c.roles));
        EXPECT_TRUE (instance.isBoundToARA());
        EXPECT_EQ (instance.bindings, 1);
        EXPECT_EQ (instance.getPlaybackRenderer<RecordingPlaybackRenderer>() != nullptr, c.playback) << c.roles;
        EXPECT_EQ (instance.isEditorRenderer(), c.editorRenderer) << c.roles;
        EXPECT_EQ (instance.isEditorView(), c.editorView) << c.roles;
        EXPECT_FALSE (host.bind (instance, c.roles)) << "an instance binds once";
    }
}

// Adding the same region twice is refused. Adding and removing are refused while prepared and
// accepted again after release. The log traces the counts 0 to 1 and 1 to 2 around the adds, and 2
// to 1 around removing first. The last prepare passes true and logs offline.
TEST_F (InstanceRoles, RegionsChangeOnlyWhileTheRendererIsUnprepared)
{
    CountingInstance instance;
    host.bind (instance);
    auto& calls = spec().rendererCalls;

    EXPECT_TRUE (host.addToPlaybackRenderer (instance, first));
    EXPECT_FALSE (host.addToPlaybackRenderer (instance, first));
    host.prepare (instance, 44100.0, 256, 2);
    EXPECT_FALSE (host.addToPlaybackRenderer (instance, second));
    EXPECT_FALSE (host.removeFromPlaybackRenderer (instance, first));
    host.release (instance);
    EXPECT_TRUE (host.addToPlaybackRenderer (instance, second));
    EXPECT_TRUE (host.removeFromPlaybackRenderer (instance, first));
    host.prepare (instance, 48000.0, 64, 1, true);

    EXPECT_THAT (calls, ElementsAre ("willAdd 0", "didAdd 1", "prepare 44100 256 2", "release", "willAdd 1", "didAdd 2",
                                     "willRemove 2", "didRemove 1", "prepare 48000 64 1 offline"));
    EXPECT_THAT (instance.getPlaybackRenderer()->getPlaybackRegions(), ElementsAre (second));
    host.release (instance);
}

TEST_F (InstanceRoles, ProcessingRunsThePlaybackRendererThenTheEditorRenderer)
{
    CountingInstance instance;
    host.bind (instance);
    ASSERT_TRUE (host.addToEditorRenderer (instance, first));
    // Both the region and its sequence are accepted. getRegionSequences lists only the sequence
    // that was added directly.
    ASSERT_TRUE (host.addToEditorRenderer (instance, first->getRegionSequence()));
    host.prepare (instance, 48000.0, 16, 2);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (1, 3, 0.5f);
    // Channel 1 sample 3 held 0.5 before processing. It reads 0 afterwards, and channel 0 sample 0
    // holds the renderer's 1.0 mark.
    EXPECT_TRUE (host.process (instance, buffer, {}));
    // The playback renderer replaced the buffer; the default editor renderer left it.
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    EXPECT_EQ (buffer.getSample (1, 3), 0.0f);
    EXPECT_THAT (instance.getEditorRenderer()->getRegionSequences(), ElementsAre (first->getRegionSequence()));
    host.release (instance);

    CountingInstance defaults;
    const auto defaultEntry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost plainHost { defaultEntry };
    plainHost.bind (defaults, PlugInInstanceRole::playbackRenderer);
    // A plain RecordingDocumentController leaves the framework's playback renderer in place, and
    // process then returns false. The buffer from the first host is reused.
    EXPECT_FALSE (plainHost.process (defaults, buffer, {})) << "the framework's playback renderer renders nothing";
}

// The listener receives the selected region, the presence of a time range, and the hidden-sequence
// count. The view keeps both the selection and the hidden list, so they can still be read after
// the listener is removed. The range is given as { 1.0, 2.0 }, and its duration reads back as 2.0.
TEST_F (InstanceRoles, TheEditorViewPassesSelectionsAndHiddenSequencesToItsListeners)
{
    struct Listener : public ARAEditorView::Listener
    {
        void onNewSelection (const ARAViewSelection& selection) override { selectedRegions = selection.getPlaybackRegions(); range = selection.getTimeRange() != nullptr; }
        void onHideRegionSequences (const std::vector<ARARegionSequence*>& hidden) override { hiddenCount = hidden.size(); }

        std::vector<ARAPlaybackRegion*> selectedRegions;
        bool range = false;
        size_t hiddenCount = 0;
    } listener;

    CountingInstance instance;
    host.bind (instance, PlugInInstanceRole::editorView);

    juce::AudioProcessor* noProcessor = nullptr;
    // An editor extension made with no processor does not count as an ARA editor view.
    EXPECT_FALSE (AudioProcessorEditorARAExtension (noProcessor).isARAEditorView());

    auto* view = instance.getEditorView();
    view->addListener (&listener);
    host.notifySelection (instance, ARAViewSelection ({ second }, {}, ARAContentTimeRange { 1.0, 2.0 }));
    host.hideRegionSequences (instance, { first->getRegionSequence() });
    view->removeListener (&listener);

    EXPECT_THAT (listener.selectedRegions, ElementsAre (second));
    EXPECT_TRUE (listener.range);
    EXPECT_EQ (listener.hiddenCount, 1u);
    EXPECT_THAT (view->getHiddenRegionSequences(), ElementsAre (first->getRegionSequence()));
    EXPECT_EQ (view->getViewSelection().getTimeRange()->duration, 2.0);
}

// A host built with default options offers no playback controller, while one built with these
// options does. Each request is recorded in order with its kind and its arguments, so the cycle
// range request stores 1.0 and 4.0.
TEST (PlaybackController, IsOfferedOnlyWhenTheHostHasOneAndRecordsRequests)
{
    const auto entry = PlugInEntry::forSpecialisation<RecordingDocumentController> (SimulatedAraHost::testFactoryConfiguration());
    SimulatedAraHost without { entry };
    EXPECT_EQ (without.getDocumentController()->getHostPlaybackController(), nullptr);

    SimulatedAraHost with { entry, SimulatedAraHost::Options { true, true } };
    auto* controller = with.getDocumentController()->getHostPlaybackController();
    ASSERT_NE (controller, nullptr);
    controller->requestSetPlaybackPosition (2.5);
    controller->requestEnableCycle (true);
    controller->requestSetCycleRange (1.0, 4.0);

    using Kind = SimulatedAraHostRecords::PlaybackRequestKind;
    const auto& requests = with.records.playbackRequests;
    ASSERT_EQ (requests.size(), 3u);
    EXPECT_EQ (requests[0].kind, Kind::setPlaybackPosition);
    EXPECT_EQ (requests[0].first, 2.5);
    EXPECT_EQ (requests[1].first, 1.0);
    EXPECT_EQ (requests[2].kind, Kind::setCycleRange);
    EXPECT_EQ (requests[2].second, 4.0);
}
