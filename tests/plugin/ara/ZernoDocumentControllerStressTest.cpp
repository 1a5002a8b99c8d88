#include "support/plugin/AraDocumentFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testara;

TEST (ZernoDocumentControllerStress, HostEditsSampleAccessSwitchesAndPlaybackBlocksAtOnce)
{
    PianoDocument doc (true, true);
    OpenEditor editor (doc.controller());
    doc.model().requestMissingNoteLayers ("Piano");
    doc.model().requestMissingNoteLayers ("ClipTwo");
    juce::String track ("Piano");
    const auto group = doc.model().findGroupIndex (track);
    doc.model().setPlayMidi (group, true);

    Instance instance;
    ASSERT_TRUE (doc.host.bind (instance, ara::PlugInInstanceRole::playbackRenderer | ara::PlugInInstanceRole::editorRenderer));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (instance, doc.pianoRegion));
    ASSERT_TRUE (doc.host.addToPlaybackRenderer (instance, doc.repeatRegion));
    ASSERT_TRUE (doc.host.addToEditorRenderer (instance, doc.piano));
    doc.host.prepare (instance, 48000.0, 256, 2);
    doc.controller().selectKeyboardRegionSequence ("Piano");

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);

        for (juce::int64 position = 0; ! stop; position = (position + 256) % (48000 * 12))
        {
            // A real host's audio thread, which does not wait for the host's edits.
            instance.processBlockForARA (block, juce::AudioProcessor::Realtime::yes, playingAt (position));
            ++blocks;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        doc.host.updatePlaybackRegion (doc.pianoRegion, [i] (auto& p) { p.startInPlaybackTime = 0.25 * (i % 4); });
        doc.host.updateRegionSequence (doc.clipTrack, [i] (auto& p) { p.color = std::optional<ara::ARAColor> (ara::ARAColor { 0.1f * (float) (i % 10), 0.5f, 0.5f }); });
        doc.host.enableSamplesAccess (i % 3 == 0 ? doc.clipSource : doc.pianoSource, i % 2 == 1);
        doc.controller().getKeyboardState().noteOn (1, 60 + i % 12, 0.8f);
        doc.host.notifyModelUpdates();
        support::pumpMessagesFor (5);
        doc.controller().getKeyboardState().noteOff (1, 60 + i % 12, 0.0f);
    }

    doc.host.enableSamplesAccess (doc.pianoSource, true);
    doc.host.enableSamplesAccess (doc.clipSource, true);
    support::pumpMessagesUntil ([&] { return blocks > 200; }, 10000);
    stop = true;
    audio.join();
    doc.host.release (instance);
    EXPECT_GT (blocks.load(), 0);
}
