// Whether a track's notes hold the user's edits comes back with the host's project, through
// the plug-in state outside ARA and through the ARA archive: choosing another model then
// asks before the edits are replaced, as it did before the project was saved.

#include "model/Identifiers.h"
#include "support/plugin/AraDocumentFixtures.h"
#include "support/plugin/NonAraFixtures.h"
#include "support/plugin/RestoredDocument.h"
#include "support/plugin/ScopedUserSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using testnonara::clipResults;
using testnotes::noteAt;

juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock bytes;
    testsupport::sourceDirectory().getChildFile ("tests/plugin/state/fixtures").getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

/** The state of the track "Capture" with one analysed clip. */
juce::MemoryBlock savedState (bool edited)
{
    testnonara::PreparedProcessor source;
    source.state().storeClipResults ("a.wav", "Capture", clipResults (0.0, 1.0, { noteAt (0.1f, 0.4f, 60) }));
    source.state().addClip ("Capture", "a.wav", 0.0, 1.0);
    source.model().setNotesEdited (source.groupIndex(), edited);
    return testnonara::stateOf (source.processor);
}

/** The archive of a document whose track "Bass" has one analysed region. */
juce::MemoryBlock savedArchive (bool edited)
{
    SimulatedAraHost host { ZernoAraFactory::getPlugInEntry() };
    auto& controller = host.getSpecialisation<ZernoDocumentController>();
    host.addMusicalContext();
    juce::AudioBuffer<float> silence (1, 48000 * 2);
    silence.clear();
    auto* source = host.addAudioSource (std::move (silence), 48000.0);
    auto* region = host.addPlaybackRegion (host.addAudioModification (source), host.addRegionSequence ("Bass"), 0.0, 1.0);
    controller.storeRegionNoteLayer (controller.getRegionKey (region), "Bass", clipResults (0.0, 1.0, { noteAt (0.1f, 0.4f, 40) }));
    auto& model = controller.getPitchModel();
    juce::String track ("Bass");
    model.setNotesEdited (model.findGroupIndex (track), edited);
    host.storeArchive();
    return host.archive;
}

using Restored = testsupport::RestoredDocument;
} // namespace

TEST (RestoredNotesEdited, ChoosingAnotherModelAsksFirstExactlyWhenTheRestoredNotesHoldEdits)
{
    const testsupport::ScopedUserSettings settings { { "AlgoName", "general" } };

    struct Case
    {
        const char* name;
        bool ara;
        std::function<juce::MemoryBlock()> saved;
        bool edited;
    };

    const Case cases[] = {
        { "edited track, state", false, [] { return savedState (true); }, true },
        { "unedited track, state", false, [] { return savedState (false); }, false },
        // An older build kept no such field: its edits are not known.
        { "edited track, state of the previous build", false, [] { return fixture ("edited-track-state-of-the-previous-build.bin"); }, false },
        { "edited track, archive", true, [] { return savedArchive (true); }, true },
        { "unedited track, archive", true, [] { return savedArchive (false); }, false },
        { "edited track, archive of the previous build", true, [] { return fixture ("edited-track-archive-of-the-previous-build.bin"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto saved = c.saved();
        ASSERT_GT (saved.getSize(), 0u);
        Restored restored (c.ara, saved);
        ASSERT_GE (restored.groupIndex(), 0);
        EXPECT_EQ (restored.notesEdited(), c.edited);

        restored.view->changeAlgo ("grand piano");
        EXPECT_EQ (restored.view->getConfirmationWindow() != nullptr, c.edited);
        EXPECT_EQ (restored.model().getGroupString (restored.groupIndex(), IDs::PitchAlgoName), c.edited ? "general" : "grand piano");
    }
}
